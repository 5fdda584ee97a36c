// Media operations of the video-conference engine: role and publish state,
// mutes, preview, render callbacks, the layout of wanted users, and the
// SDK's stream, frame, participant and level notices.

#include "rylivertc/RyLiveEngineXyImpl.h"

#include "rylivertc/RyEngineLog.h"

#include <cstring>

namespace RYL {

// The order matters: applyMutes and the two state reports read currentRole(), so the role is
// changed before setPublishState runs. The handler thus hears of a changed local video or audio
// state before it hears onRoleChanged.
void RyLiveEngineXyImpl::setRole(int role)
{
    W(record("setRole").add("oldRole", currentRole()).add("newRole", role));
    changeRole(role);
    setPublishState();
    if (IRyLiveEngineEventHandler *h = handler())
        h->onRoleChanged(previousRole(), role);
    W(record("setRole").add("stage", "end"));
}

// The profile is only logged; no SDK call follows and no state is kept.
void RyLiveEngineXyImpl::setProfile(int profile)
{
    W(record("setProfile").add("profile", profile));
}

// The SDK's encoder is not touched: the wish is logged and answered with an error, and each call
// reports it again.
void RyLiveEngineXyImpl::setVideoEncoderConfiguration(const RyLiveVideoEncoderConfig &config)
{
    RyLogParams r = record("setVideoEncoderConfiguration");
    r.add("width", config.width).add("height", config.height).add("frameRate", config.frameRate);
    r.add("bitrate", config.bitrate);
    R(r);
    reportError(-10601, "Set video encoder configuration not support");
}

void RyLiveEngineXyImpl::setAudioEncoderConfiguration(const RyLiveAudioEncoderConfig &config)
{
    W(record("setAudioEncoderConfiguration").add("bitrate", config.bitrate).add("volume", config.volume));
    reportError(-10602, "Set audio encoder configuration not support");
}

// Frames are not drawn into a window by this engine; they reach the caller through the render
// callbacks. The log keeps only whether a window was given, not its handle.
void RyLiveEngineXyImpl::setupLocalVideoHwnd(HWND window)
{
    W(record("setupLocalVideoHwnd").add("windowId", window ? "1" : "0"));
    reportError(-10701, "Set local video hwnd not support");
}

// Shares its error code with the local variant, so only the message tells the two apart.
void RyLiveEngineXyImpl::setupRemoteVideoView(const char *userId, HWND)
{
    R(record("setupRemoteVideoView").add("remoteUserId", text(userId)));
    reportError(-10701, "Set remote video hwnd not support");
}

// The pixel format and buffer type asked for are ignored: onVideoFrame hands out every frame with
// the same fixed values. Null ends the local rendering. onVideoFrame holds m_renderMutex while a
// callback runs, so when this returns on another thread the old callback has finished and is not
// called again.
int RyLiveEngineXyImpl::setLocalVideoRenderCallback(int, int, IRyLiveVideoRenderCallback *callback)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
        m_localRenderCallback = callback;
    }
    W(record("setLocalRenderCallback").add("UserId", joinRecord().userId));
    return 0;
}

int RyLiveEngineXyImpl::setRemoteVideoRenderCallback(const char *userId, int, int, IRyLiveVideoRenderCallback *callback)
{
    return setRenderCallbackFor(text(userId), callback);
}

// Null removes the user's entry together with his started views, so a callback set after that
// begins with nothing wanted. The source id is not carried over, but frames still find the new
// entry, because m_sourceUsers maps the source to the user id and not to the entry.
int RyLiveEngineXyImpl::setRenderCallbackFor(const std::string &userId, IRyLiveVideoRenderCallback *callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
    // A new callback for a user keeps his started view: the caller sets the
    // callback again whenever it starts a view, also after the first start.
    XyRenderEntry entry;
    auto old = m_renderEntries.find(userId);
    if (old != m_renderEntries.end()) {
        entry.wanted = old->second.wanted;
        // Carrying this flag over keeps a replaced callback from causing a second
        // onFirstRemoteVideoFrame for a view that has already shown one.
        entry.firstFrameReported = old->second.firstFrameReported;
        entry.contentWanted = old->second.contentWanted;
        entry.contentFirstReported = old->second.contentFirstReported;
        // The erase invalidates the iterator, so the flags have to be copied before it.
        m_renderEntries.erase(old);
        W(record("deleteRenderCallback").add("UserId", userId));
    }
    if (callback) {
        entry.callback = callback;
        m_renderEntries[userId] = entry;
        W(record("setRenderCallback").add("UserId", userId));
    }
    return 0;
}

// Takes effect only once the SDK interface exists; a call before that is logged and not
// remembered, so m_previewOn stays as it was.
void RyLiveEngineXyImpl::startPreview()
{
    W(record("startPreview"));
    if (NemoSDK::INemoSDK *nemo = m_nemo) {
        m_previewOn = true;
        nemo->startCamera();
    }
}

void RyLiveEngineXyImpl::stopPreview()
{
    W(record("stopPreview"));
    if (NemoSDK::INemoSDK *nemo = m_nemo) {
        m_previewOn = false;
        nemo->stopCamera();
    }
}

void RyLiveEngineXyImpl::startRemoteView(const char *userId)
{
    R(record("startRemoteView").add("remoteUserId", text(userId)));
    setWanted(text(userId), true);
}

void RyLiveEngineXyImpl::stopRemoteView(const char *userId)
{
    W(record("stopRemoteView").add("remoteUserId", text(userId)));
    setWanted(text(userId), false);
}

// Shared by the start and stop calls of both kinds of view. It needs an entry made by
// setRenderCallbackFor: a start for a user without a callback is dropped, not kept for later. The
// first-frame flag is cleared on the stop, so start, stop, start reports two first frames, while
// two starts in a row report one.
void RyLiveEngineXyImpl::setWanted(const std::string &userId, bool wanted, bool content)
{
    if (userId.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
    auto it = m_renderEntries.find(userId);
    if (it == m_renderEntries.end())
        return;
    // A new start reports its first frame again.
    if (content) {
        // People video and content have separate flags, so stopping the shared screen leaves the
        // user's camera view in the layout, and the other way round.
        it->second.contentWanted = wanted;
        if (!wanted)
            it->second.contentFirstReported = false;
    } else {
        it->second.wanted = wanted;
        if (!wanted)
            it->second.firstFrameReported = false;
    }
    // Every change sends the whole layout anew; a stop works by the user's entry being absent from
    // the next request.
    requestLayout();
}

void RyLiveEngineXyImpl::startRemoteSubStreamView(const char *userId)
{
    W(record("startRemoteSubStreamView").add("remoteUserId", text(userId)));
    setWanted(text(userId), true, true);
}

void RyLiveEngineXyImpl::stopRemoteSubStreamView(const char *userId)
{
    W(record("stopRemoteSubStreamView").add("remoteUserId", text(userId)));
    setWanted(text(userId), false, true);
}

// Publishing is expressed as a role: with role 1 the mute wishes decide what is sent, with another
// role both streams are muted. Publishing therefore also raises onRoleChanged.
void RyLiveEngineXyImpl::publish()
{
    W(record("publish"));
    setRole(1);
}

void RyLiveEngineXyImpl::unpublish()
{
    W(record("unpublish"));
    setRole(2);
}

// Changes nothing; whether local video is sent is decided by muteLocalVideoStream and the role.
void RyLiveEngineXyImpl::enableLocalVideo(bool enable)
{
    W(record("enableLocalVideo").add("enable", enable).add("stage", "not support"));
}

void RyLiveEngineXyImpl::enableLocalAudio(bool enable)
{
    W(record("enableLocalAudio").add("enable", enable).add("stage", "not support"));
}

// The wish is stored whatever the role, but passed to the SDK at once only for role 1. An audience
// member who unmutes stays muted in the SDK; when his role becomes 1, applyMutes reads the stored
// false and calls muteVideo(false).
void RyLiveEngineXyImpl::muteLocalVideoStream(bool mute)
{
    W(record("muteLocalVideoStream").add("mute", mute));
    m_videoMuted = mute;
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (nemo && currentRole() == 1) {
        nemo->muteVideo(mute);
        reportLocalVideoState();
    }
}

// Works as muteLocalVideoStream does: the wish outlives role changes and is applied when the role
// becomes 1.
void RyLiveEngineXyImpl::muteLocalAudioStream(bool mute)
{
    W(record("muteLocalAudioStream").add("mute", mute));
    m_audioMuted = mute;
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (nemo && currentRole() == 1) {
        nemo->muteAudio(mute);
        reportLocalAudioState();
    }
}

// The interval is turned into statistics ticks of 100 ms, with at least 5 of them: 1000 gives 10,
// while 250 would give 2 and is raised to 5. Zero switches the levels off in the SDK too; a
// negative interval changes nothing.
void RyLiveEngineXyImpl::enableAudioVolumeEvaluation(int intervalMs)
{
    W(record("enableAudioVolumeEvaluation").add("interval", intervalMs));
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (intervalMs >= 1) {
        m_volumeTicks = std::max(intervalMs / 100, 5);
        if (nemo)
            nemo->enableAudioLevels(true);
    } else if (intervalMs == 0) {
        m_volumeTicks = 0;
        if (nemo)
            nemo->enableAudioLevels(false);
    }
}

void RyLiveEngineXyImpl::startSystemAudioLoopback(const char *)
{
    W(record("startSystemAudioLoopback"));
    W(record("startSystemAudioLoopback").add("errMsg", "not support"));
}

void RyLiveEngineXyImpl::stopSystemAudioLoopback()
{
    W(record("stopSystemAudioLoopback"));
    W(record("stopSystemAudioLoopback").add("errMsg", "not support"));
}

void RyLiveEngineXyImpl::setSystemAudioLoopbackVolume(int volume)
{
    W(record("setSystemAudioLoopbackVolume").add("volume", volume).add("errMsg", "not support"));
}

// Needs an entry with a render callback. The asked type is not used: the entry gets stream field 0
// for any value, and the layout is sent again.
void RyLiveEngineXyImpl::setupRemoteVideoStreamType(const char *userId, int)
{
    std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
    auto it = m_renderEntries.find(text(userId));
    if (it == m_renderEntries.end())
        return;
    it->second.streamField = 0;
    requestLayout();
}

// Role 1 gets the caller's mute wishes, any other role gets both mutes whatever the wishes are.
// With video muted and audio not, role 1 gives true and false, role 2 gives true and true. The
// wishes themselves are not changed, so they hold again when the role returns to 1.
void RyLiveEngineXyImpl::applyMutes()
{
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (!nemo)
        return;
    const bool anchor = currentRole() == 1;
    const bool video = anchor ? m_videoMuted.load() : true;
    const bool audio = anchor ? m_audioMuted.load() : true;
    // An audience member sends nothing.
    W(record("setPublishState").add("muteVideo", video).add("muteAudio", audio));
    nemo->muteAudio(audio);
    nemo->muteVideo(video);
}

// May be repeated freely: the mutes are set to the same values again, and the two reports tell the
// handler only of a change.
void RyLiveEngineXyImpl::setPublishState()
{
    applyMutes();
    reportLocalVideoState();
    reportLocalAudioState();
}

// The exchange stores the new state and yields the last one told, so the handler hears only
// changes. The starting value is 0, so muting before anything was sent tells nothing. Without a
// handler the stored value stays untouched, and the change is still told by the first report made
// once a handler is set.
void RyLiveEngineXyImpl::reportLocalVideoState()
{
    IRyLiveEngineEventHandler *h = handler();
    if (!h)
        return;
    const int state = !m_videoMuted && currentRole() == 1 ? 1 : 0;
    if (m_videoReported.exchange(state) != state)
        h->onLocalVideoStateChanged(state, 0);
}

void RyLiveEngineXyImpl::reportLocalAudioState()
{
    IRyLiveEngineEventHandler *h = handler();
    if (!h)
        return;
    const int state = !m_audioMuted && currentRole() == 1 ? 1 : 0;
    if (m_audioReported.exchange(state) != state)
        h->onLocalAudioStateChanged(state);
}

// Builds the full request from m_renderEntries: a user is included when he has a callback, a
// wanted view and a place in the roster. One not yet in m_members is skipped without losing his
// wish, so a later request picks him up. Taking m_rosterMutex inside m_renderMutex follows the
// lock order of the class.
void RyLiveEngineXyImpl::requestLayout()
{
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (!nemo)
        return;
    // The request owns its participant texts until the SDK has copied it.
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<NemoSDK::NemoLayoutEntry> entries;
    {
        // The block lets the roster lock go before the SDK is called below; the render lock stays
        // held by the caller.
        std::lock_guard<std::mutex> roster(m_rosterMutex);
        for (const auto &render : m_renderEntries) {
            if (!render.second.callback || (!render.second.wanted && !render.second.contentWanted))
                continue;
            auto member = m_members.find(render.first);
            if (member == m_members.end())
                continue;
            const std::string &participant = member->second.participantId;
            // Each text has its own heap block, so growing the vector moves only the pointers and
            // the addresses already put into entries stay valid.
            texts.push_back(std::make_unique<char[]>(participant.size() + 1));
            std::memcpy(texts.back().get(), participant.c_str(), participant.size() + 1);
            NemoSDK::NemoLayoutEntry entry{};
            // The length includes the closing zero: a participant id of 3 characters gives 4.
            entry.participantId = NemoSDK::NemoText{texts.back().get(), static_cast<int>(participant.size() + 1)};
            entry.quality = 3;
            entry.streamType = render.second.streamField;
            if (render.second.wanted) {
                entry.isContent = 0;
                entries.push_back(entry);
            }
            // A user with both views wanted gives two entries that share one participant text and
            // differ only in isContent.
            if (render.second.contentWanted) {
                entry.isContent = 1;
                entries.push_back(entry);
            }
        }
    }
    NemoSDK::NemoLayoutRequest request{};
    request.mode = 0;
    request.reserved = 0;
    // An empty list is still sent, as null with count 0, so that stopping the last view reaches
    // the SDK.
    request.entries = entries.empty() ? nullptr : entries.data();
    request.count = static_cast<int>(entries.size());
    nemo->setLayout(&request);
}

// Learns which source belongs to which user, for onVideoFrame to look up, and finds content
// changes by comparing this notice with the last. If A and B were sharing and the notice lists B
// and C, C is told as started and then A as ended. A null notice changes nothing, but a list
// without items ends every known sharing.
void RyLiveEngineXyImpl::onVideoStreams(const NemoSDK::NemoStreamList *streams)
{
    if (!streams)
        return;
    // Content that came or went is told after the lock, as the start or the
    // end of the user's sub stream.
    std::vector<std::pair<std::string, bool>> sharingChanges;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
        std::set<std::string> sharing;
        for (unsigned i = 0; streams->items && i < streams->count; ++i) {
            const NemoSDK::NemoStreamInfo &stream = streams->items[i];
            const std::string userId = text(stream.userId);
            // Content is noted even for a user without a render entry, so the caller can hear of a
            // shared screen before setting a callback for it. A people source is mapped only when
            // the user has an entry.
            if (stream.kind == NemoSDK::NemoStreamContent && !userId.empty()) {
                sharing.insert(userId);
                m_contentSourceUsers[text(stream.sourceId)] = userId;
                continue;
            }
            if (stream.kind != NemoSDK::NemoStreamPeople)
                continue;
            auto it = m_renderEntries.find(userId);
            if (it == m_renderEntries.end())
                continue;
            it->second.sourceId = text(stream.sourceId);
            m_sourceUsers[it->second.sourceId] = it->first;
        }
        for (const std::string &userId : sharing)
            if (!m_sharingUsers.count(userId))
                sharingChanges.emplace_back(userId, true);
        for (const std::string &userId : m_sharingUsers)
            if (!sharing.count(userId))
                sharingChanges.emplace_back(userId, false);
        // The swap has to follow both comparisons, since they need the previous set.
        m_sharingUsers.swap(sharing);
    }
    IRyLiveEngineEventHandler *h = handler();
    for (const auto &change : sharingChanges) {
        W(record("onRemoteSubStreamStateChanged").add("remoteUserId", change.first).add("state", change.second), 4);
        if (h)
            h->onRemoteVideoStateChanged(change.second ? 1 : 0, change.first, change.second ? 4 : 5);
    }
}

// Runs from source id to user id to render entry, and drops the frame where a step finds nothing.
// The callback runs with m_renderMutex held; the mutex is recursive, so the callback may change
// renders on this thread, while other threads wait until it returns.
void RyLiveEngineXyImpl::onVideoFrame(const char *sourceId, const NemoSDK::NemoVideoFrame *frame)
{
    if (!frame)
        return;
    RyLiveVideoFrame f;
    f.pixelFormat = 1;
    f.bufferType = 1;
    f.streamType = 0;
    // The pixels are not copied: the frame given to the callback points into the SDK's buffer.
    f.data = reinterpret_cast<char *>(const_cast<unsigned char *>(frame->data));
    f.textureId = 0;
    f.length = static_cast<uint32_t>(frame->length);
    f.width = static_cast<uint32_t>(frame->width);
    f.height = static_cast<uint32_t>(frame->height);
    f.timestamp = 0;
    const std::string source = text(sourceId);
    std::string firstOf; // the user whose first frame this is
    int firstType = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
        // The local preview is recognised by its fixed source id, goes out under the user id of
        // the join and never raises the first-frame event.
        if (source == LocalPreviewID) {
            if (m_localRenderCallback)
                m_localRenderCallback->onRenderVideoFrame(joinRecord().userId.c_str(), &f);
            return;
        }
        bool content = false;
        // The people map is asked first, so a source id found in both maps counts as people video.
        auto user = m_sourceUsers.find(source);
        if (user == m_sourceUsers.end()) {
            user = m_contentSourceUsers.find(source);
            if (user == m_contentSourceUsers.end())
                return;
            content = true;
        }
        f.streamType = content ? 2 : 0;
        auto entry = m_renderEntries.find(user->second);
        // Only the callback is required here: a frame for a view that is not wanted is still
        // rendered, but does not count as its first frame.
        if (entry == m_renderEntries.end() || !entry->second.callback)
            return;
        // The entry may go while its callback runs (the callback may change
        // the renders): call through a copy of the user id.
        const std::string userId = user->second;
        // The flag is read and set before the callback runs, because the callback may erase the
        // entry and leave this reference dangling.
        bool &reported = content ? entry->second.contentFirstReported : entry->second.firstFrameReported;
        if ((content ? entry->second.contentWanted : entry->second.wanted) && !reported) {
            reported = true;
            firstOf = userId;
            firstType = f.streamType;
        }
        entry->second.callback->onRenderVideoFrame(userId.c_str(), &f);
    }
    // The views of the caller wait for this event; it is told after the
    // lock, so that the handler may call the engine.
    if (firstOf.empty())
        return;
    W(record("onFirstRemoteVideoFrame")
          .add("UID", firstOf)
          .add("streamType", firstType)
          .add("width", frame->width)
          .add("height", frame->height));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onFirstRemoteVideoFrame(1, firstOf, 2, firstType, frame->width, frame->height);
}

// A notice about the local participant sets the mutes for the role again; notices about others are
// ignored. setPublishState runs after the lock is released, since it calls the handler and
// m_rosterMutex is not recursive: a handler calling back into the layout would block on it.
void RyLiveEngineXyImpl::onParticipantNotice(const NemoSDK::NemoParticipantNotice *notice)
{
    if (!notice)
        return;
    bool local = false;
    {
        std::lock_guard<std::mutex> lock(m_rosterMutex);
        // While the local id is still unknown it is empty, and without the first test a notice
        // with an empty id would count as local.
        local = !m_localParticipantId.empty() && text(notice->participantId) == m_localParticipantId;
    }
    if (local)
        setPublishState();
}

// Only the latest level is kept; it is atomic because the SDK's thread writes it while other
// threads may read it.
void RyLiveEngineXyImpl::onLocalAudioLevel(int level)
{
    m_localAudioLevel = level;
}

} // namespace RYL
