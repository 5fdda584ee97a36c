// The video-conference engine's copy of the call's roster, and the remote
// members' events it gives the caller.

#include "RyLiveEngineXyImpl.h"

#include "RyEngineLog.h"

namespace RYL {

void RyLiveEngineXyImpl::onRosterChanged(const NemoSDK::NemoRoster *roster)
{
    if (!roster)
        return;
    RyLogParams r = record("onRosterChanged");
    r.add("type", roster->type).add("totalSize", roster->totalSize).add("addsize", roster->added.count);
    r.add("deleteSize", roster->removed.count).add("changeSize", roster->changed.count);
    W(r, 4);
    std::lock_guard<std::mutex> lock(m_rosterMutex);
    if (roster->type == 0) {
        m_members.clear();
        applyRosterList(roster->added);
    } else {
        removeRosterList(roster->removed);
        applyRosterList(roster->added);
        applyRosterList(roster->changed);
    }
}

void RyLiveEngineXyImpl::applyRosterList(const NemoSDK::NemoRosterList &list)
{
    std::vector<XyMember> joined;
    std::vector<XyMember> video;
    std::vector<XyMember> audio;
    for (int i = 0; list.items && i < list.count; ++i)
        applyRosterElement(list.items[i], joined, video, audio);
    notifyUsersJoined(joined);
    notifyVideoStates(video);
    notifyAudioStates(audio);
}

void RyLiveEngineXyImpl::applyRosterElement(const NemoSDK::NemoRosterElement &element,
                                            std::vector<XyMember> &joined, std::vector<XyMember> &video,
                                            std::vector<XyMember> &audio)
{
    const std::string userId = text(element.userId);
    RyLogParams r = record("elementStateChange");
    r.add("usrId", userId).add("AudioMute", element.audioMuted ? 1 : 0).add("VideoMute", element.videoMuted ? 1 : 0);
    auto it = m_members.find(userId);
    if (it == m_members.end()) {
        XyMember member;
        member.participantId = text(element.participantId);
        member.userId = userId;
        it = m_members.emplace(userId, member).first;
        m_participantUsers[member.participantId] = userId;
        r.add("doAddEle", 1);
        joined.push_back(member);
    }
    XyMember &member = it->second;
    if (member.audioMuted != element.audioMuted) {
        member.audioMuted = element.audioMuted;
        audio.push_back(member);
    }
    if (member.videoMuted != element.videoMuted) {
        member.videoMuted = element.videoMuted;
        video.push_back(member);
    }
    W(r, 4);
}

void RyLiveEngineXyImpl::removeRosterList(const NemoSDK::NemoRemovedList &list)
{
    std::vector<std::string> users;
    for (int i = 0; list.items && i < list.count; ++i) {
        auto it = m_participantUsers.find(text(list.items[i].participantId));
        if (it != m_participantUsers.end())
            users.push_back(it->second);
    }
    notifyUsersLeft(users);
}

void RyLiveEngineXyImpl::notifyUsersJoined(const std::vector<XyMember> &members)
{
    IRyLiveEngineEventHandler *h = handler();
    if (!h)
        return;
    for (const XyMember &member : members) {
        W(record("onUserJoin").add("UID", member.userId));
        h->onUserJoined(member.userId.c_str(), 0);
    }
}

void RyLiveEngineXyImpl::notifyUsersLeft(const std::vector<std::string> &userIds)
{
    IRyLiveEngineEventHandler *h = handler();
    for (const std::string &userId : userIds) {
        // A member who left is forgotten also when nobody is told.
        m_members.erase(userId);
        if (!h)
            continue;
        W(record("onUserleave").add("UID", userId), 4);
        h->onUserOffline(userId.c_str(), 0);
        h->onRemoteVideoStateChanged(0, userId, 1);
        h->onRemoteAudioStateChanged(0, userId, 1);
    }
}

void RyLiveEngineXyImpl::notifyStreamStates(const std::vector<XyMember> &members, bool video)
{
    IRyLiveEngineEventHandler *h = handler();
    if (!h)
        return;
    for (const XyMember &member : members) {
        const bool muted = video ? member.videoMuted : member.audioMuted;
        const int state = muted ? 0 : 1;
        W(record(video ? "onRemoteVideoStateChanged" : "onRemoteAudioStateChanged")
              .add("remoteUserId", member.userId)
              .add("state", state),
          4);
        if (video)
            h->onRemoteVideoStateChanged(state, member.userId, muted ? 1 : 0);
        else
            h->onRemoteAudioStateChanged(state, member.userId, muted ? 1 : 0);
    }
}

} // namespace RYL
