// The video-conference engine's copy of the call's roster, and the remote
// members' events it gives the caller.

#include "rylivertc/RyLiveEngineXyImpl.h"

#include "rylivertc/RyEngineLog.h"

namespace RYL {

// Copies one roster change into m_members and m_participantUsers, then tells the caller. The lists
// are applied under the lock into batches of copied members, so the second half can run without
// it. A null roster is ignored.
void RyLiveEngineXyImpl::onRosterChanged(const NemoSDK::NemoRoster *roster)
{
    if (!roster)
        return;
    RyLogParams r = record("onRosterChanged");
    r.add("type", roster->type).add("totalSize", roster->totalSize).add("addsize", roster->added.count);
    r.add("deleteSize", roster->removed.count).add("changeSize", roster->changed.count);
    W(r, 4);
    // The copy changes under the lock; the caller hears of it afterwards, in
    // the same order, so that a handler may call the engine.
    std::vector<XyRosterNotices> notices;
    {
        std::lock_guard<std::mutex> lock(m_rosterMutex);
        // Type 0 replaces the copy: with m_members empty, a user in the added list counts as new
        // and is announced as joined, even one known a moment ago.
        if (roster->type == 0) {
            m_members.clear();
            notices.push_back(applyRosterList(roster->added));
        } else {
            // Removals go first. When a user leaves and returns under a new participant id in one
            // change, the old entry must be gone before the add; the other way round, the add
            // would find the user present and the removal would then drop them.
            notices.push_back(removeRosterList(roster->removed));
            notices.push_back(applyRosterList(roster->added));
            notices.push_back(applyRosterList(roster->changed));
        }
    }
    for (const XyRosterNotices &n : notices) {
        // Joins come before the states of the same batch, so the caller knows a user before
        // hearing of their picture or sound.
        notifyUsersLeft(n.left);
        notifyUsersJoined(n.joined);
        notifyVideoStates(n.video);
        notifyAudioStates(n.audio);
    }
}

RyLiveEngineXyImpl::XyRosterNotices RyLiveEngineXyImpl::applyRosterList(const NemoSDK::NemoRosterList &list)
{
    XyRosterNotices notices;
    for (int i = 0; list.items && i < list.count; ++i)
        applyRosterElement(list.items[i], notices.joined, notices.video, notices.audio);
    return notices;
}

// Handles an added and a changed element alike: a user not yet in the copy is entered and
// announced, whichever list named them.
void RyLiveEngineXyImpl::applyRosterElement(const NemoSDK::NemoRosterElement &element, std::vector<XyMember> &joined,
                                            std::vector<XyMember> &video, std::vector<XyMember> &audio)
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
        // Removals and audio levels name a member by participant id alone; this map leads from it
        // to the user id.
        m_participantUsers[member.participantId] = userId;
        r.add("doAddEle", 1);
        joined.push_back(member);
    }
    XyMember &member = it->second;
    // A state is announced just when it differs from the copy, so a repeated element gives no
    // second event. For a new member the comparison is with XyMember's initial values.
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

RyLiveEngineXyImpl::XyRosterNotices RyLiveEngineXyImpl::removeRosterList(const NemoSDK::NemoRemovedList &list)
{
    XyRosterNotices notices;
    for (int i = 0; list.items && i < list.count; ++i) {
        auto it = m_participantUsers.find(text(list.items[i].participantId));
        if (it == m_participantUsers.end())
            continue;
        // A member who left is forgotten also when nobody is told.
        m_members.erase(it->second);
        // An unknown participant is skipped above, so it gives no notice.
        notices.left.push_back(it->second);
    }
    return notices;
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
    if (!h)
        return;
    for (const std::string &userId : userIds) {
        W(record("onUserleave").add("UID", userId), 4);
        h->onUserOffline(userId.c_str(), 0);
        // After the offline event, both streams are reported stopped with state 0 and reason 1, as
        // for a muted stream.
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
        // Muted gives state 0 with reason 1, unmuted gives state 1 with reason 0.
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
