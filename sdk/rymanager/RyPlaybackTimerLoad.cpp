// The loading side of the playback timer: metadata, media and their video
// paths, the message and scene files, and the messages of merged playbacks.

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RyJsonRead.h"
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/RyManagerLog.h"
#include "rymanager/RyPlaybackFiles.h"
#include "rymanager/RyPlaybackTimerImpl.h"
#include "rymanager/RySessionValues.h"

namespace RYL {

namespace {
// Handlers receive these texts through onError, so changing one changes what callers see.
const char kLoadFail[] = "_onPlyabackLoadFial";
const char kMessageFail[] = "_onPlyabackLoadMessageFial";
const char kSceneFail[] = "_onPlyabackLoadSceneFial";

void logLoadFailure(const char *ev, const std::string &url)
{
    writeLog(RyLogParams().add("MOD", "playbakTime").add("EV", ev).add("url", url));
}
} // namespace

RyPlaybackTimerImpl::Event RyPlaybackTimerImpl::errorEvent(int code, const char *message)
{
    // Copied into the event, which runs only after the load step has returned.
    const std::string text(message);
    return [code, text](IRyPlaybackTimerEventHandler &h) { h.onError(code, text); };
}

void RyPlaybackTimerImpl::startLoad(RyPlaybackImpl *playback, Actions &actions)
{
    // Must come before requestFile, which notes the current number. When a load raises it from 4
    // to 5, a late reply that carries 4 is dropped in guarded.
    ++m_generation;
    m_loadedRaised = false;
    // Every part loads again, so none counts as in before its reply.
    playback->messagesLoaded = false;
    playback->scenesLoaded = false;
    playback->videoPathsLoaded = false;
    // The metadata file comes first, because it names the message and scene files and the media.
    const std::string url = playback->getRecordMapping()->filePath;
    requestFile(
        url, [this, url](Json::Value &value, bool ok, Actions &after) { onMetadata(url, value, ok, after); }, actions);
}

template <typename F>
auto RyPlaybackTimerImpl::guarded(uint64_t generation, F step)
{
    // Wraps a step as a reply callback. The step changes the playback under m_playbackLock and
    // only notes events and requests in its own Actions; run carries them out after the lock is
    // let go, so neither handlers nor the HTTP service are called from inside the locked block.
    return m_gate.pass([this, generation, step](auto &&...args) mutable {
        Actions actions;
        {
            std::lock_guard<std::recursive_mutex> lock(m_playbackLock);
            // Checked under the lock that select and reset hold when they raise the number, so the
            // selection cannot change between this test and the step.
            if (generation != m_generation || !m_current)
                return;
            // The arguments are passed on as lvalues, which is why the steps take references,
            // followed by the Actions to fill.
            step(args..., actions);
        }
        run(actions);
    });
}

void RyPlaybackTimerImpl::requestFile(const std::string &url, FileStep step, Actions &actions)
{
    // Noted when the request is queued, not when it is sent. The request runs after the lock is
    // released, and a new selection made in between must still turn its reply away.
    const uint64_t generation = m_generation;
    actions.requests.push_back([this, url, generation, step] {
        biz()->requestUrl(url.c_str(), guarded(generation, [step](Json::Value &value, bool &ok, Actions &after) {
                              step(value, ok, after);
                          }));
    });
}

// Splits the load into three parts that end in any order: video paths, messages and scenes. A part
// the metadata does not need is marked as in at once; the others queue a request, and the step
// that takes its reply sets the flag. Each part ends in completionCheck, so the last one to finish
// raises onLoaded.
void RyPlaybackTimerImpl::onMetadata(const std::string &url, Json::Value &value, bool ok, Actions &actions)
{
    RyPlaybackImpl *playback = m_current;
    // A file that is not a JSON object is no metadata: failing it is the
    // only way the caller learns that nothing will play.
    if (!ok || !value.isObject()) {
        // No part has been started yet, so all three flags stay false and this load never raises
        // onLoaded.
        actions.events.push_back(errorEvent(-1060201, kLoadFail));
        logLoadFailure("load", url);
        return;
    }
    playback->setMetaData(RyPlaybackFiles::metaData(value));

    const int32_t roomId = playback->getRecordMapping()->roomId;
    std::vector<std::unique_ptr<RyPlaybackMediaImpl>> media;
    std::string ids;
    for (const Json::Value &element : RyJsonRead::array(value, "mediaList")) {
        if (!element.isObject())
            continue;
        auto item = std::make_unique<RyPlaybackMediaImpl>(element, roomId);
        // Collects the ids of media without a URL, separated by commas: if 7 has a URL and 8 and 9
        // have none, the result is 8,9.
        if (item->getUrl().empty())
            ids += (ids.empty() ? "" : ",") + std::to_string(item->id());
        media.push_back(std::move(item));
    }
    playback->replaceMedia(std::move(media));
    // No id to ask for, so the part is done without a request.
    if (ids.empty()) {
        playback->videoPathsLoaded = true;
        completionCheck(actions);
    } else {
        RyGetVideoPathParams params;
        params.appId = sessionAppId;
        params.requestId = makeRequestId();
        params.roomId = roomId;
        params.videoIds = ids;
        params.token = sessionTokenCopy();
        // Noted here for the same reason as in requestFile: the request runs later, outside the
        // lock.
        const uint64_t generation = m_generation;
        actions.requests.push_back([this, params, generation] {
            biz()->getVideoPath(params, guarded(generation, [this](ResponseBase<RyGetVideoPathResponse> &reply,
                                                                   Actions &after) { onVideoPaths(reply, after); }));
        });
    }

    const Json::Value &message = RyJsonRead::member(value, "message");
    if (!message.isObject()) {
        // The selected playback has no messages of its own, but those left from an earlier load
        // must go, and merged playbacks may still bring some.
        playback->clearMessages();
        loadMerged(actions);
    } else {
        RyPlaybackFileInfo info = RyPlaybackFiles::fileInfo(message);
        info.url = RyPlaybackFiles::joinUrl(url, info.url);
        playback->setMessageFile(info);
        const std::string fileUrl = info.url;
        requestFile(
            fileUrl,
            [this, fileUrl](Json::Value &file, bool fileOk, Actions &after) {
                // -1 stands for the selected playback's own file; values from 0 up are indexes
                // into m_merged.
                onMessageFile(-1, fileUrl, file, fileOk, after);
            },
            actions);
    }

    const Json::Value &scene = RyJsonRead::member(value, "sceneRecord");
    if (!scene.isObject()) {
        playback->scenesLoaded = true;
        completionCheck(actions);
    } else {
        RyPlaybackFileInfo info = RyPlaybackFiles::fileInfo(scene);
        info.url = RyPlaybackFiles::joinUrl(url, info.url);
        playback->setSceneFile(info);
        const std::string fileUrl = info.url;
        requestFile(
            fileUrl,
            [this, fileUrl](Json::Value &file, bool fileOk, Actions &after) {
                onSceneFile(fileUrl, file, fileOk, after);
            },
            actions);
    }
}

void RyPlaybackTimerImpl::onVideoPaths(ResponseBase<RyGetVideoPathResponse> &reply, Actions &actions)
{
    writeLog(RyLogParams().add("MOD", "playbackTimer").add("EV", "getVideoPath").add("stage", "response"));
    RyPlaybackImpl *playback = m_current;
    // A successful reply without videos is a failure too, since the request was made only because
    // some media lacked a URL. The flag stays false, which keeps onLoaded back for this load.
    if (!reply.success || reply.data.videos.empty()) {
        playback->videoPathsLoaded = false;
        actions.events.push_back(errorEvent(-1060201, kLoadFail));
        return;
    }
    const std::vector<RyPlaybackMediaImpl *> media = playback->media();
    for (const RyVideoInfo &video : reply.data.videos) {
        for (RyPlaybackMediaImpl *item : media) {
            // Videos are matched to media by id, not by position in the reply. An id that matches
            // no media is ignored, and a media the reply does not name keeps the URL it had.
            if (item->id() == video.id) {
                item->setUrl(video.url);
                break;
            }
        }
    }
    playback->videoPathsLoaded = true;
    completionCheck(actions);
}

void RyPlaybackTimerImpl::onMessageFile(int target, const std::string &url, Json::Value &value, bool ok,
                                        Actions &actions)
{
    RyPlaybackImpl *playback = m_current;
    // The false flag holds onLoaded back; for a merged file its entry in m_mergedLoaded also stays
    // false, so mergedCheck cannot pass either.
    if (!ok) {
        playback->messagesLoaded = false;
        logLoadFailure("loadMessage", url);
        actions.events.push_back(errorEvent(-1060202, kMessageFail));
        return;
    }
    const std::vector<RyPlaybackMessage> messages = RyPlaybackFiles::messages(value);
    if (target < 0) {
        // Clearing here cannot lose merged messages of this load, because loadMerged, which
        // requests them, runs only after the own messages are in.
        playback->clearMessages();
        playback->addMessages(messages);
        loadMerged(actions);
        return;
    }
    // Merged messages join the selected playback's set.
    playback->addMessages(messages);
    // The index still fits: m_merged is replaced or cleared only by select and reset, which raise
    // the generation under the same lock, so a reply for an older list does not get here.
    m_mergedLoaded[static_cast<size_t>(target)] = true;
    if (RyPlaybackImpl *merged = m_store.find(m_merged[static_cast<size_t>(target)].playback))
        merged->messagesLoaded = true;
    mergedCheck(actions);
}

void RyPlaybackTimerImpl::loadMerged(Actions &actions)
{
    for (const RyPlaybackMergeEntry &entry : m_merged)
        if (RyPlaybackImpl *merged = m_store.find(entry.playback))
            merged->messagesLoaded = false;
    // With three entries of which the second is to be skipped, the flags become false, true, false
    // and two metadata files are requested.
    for (size_t i = 0; i < m_merged.size(); ++i) {
        RyPlaybackImpl *merged = m_store.find(m_merged[i].playback);
        // An entry to skip, or one that is no playback of ours, counts as in.
        if (m_merged[i].skip != 0 || !merged) {
            m_mergedLoaded[i] = true;
            continue;
        }
        m_mergedLoaded[i] = false;
        const std::string url = merged->getRecordMapping()->filePath;
        requestFile(
            url,
            [this, i, url](Json::Value &value, bool ok, Actions &after) { onMergedMetadata(i, url, value, ok, after); },
            actions);
    }
    // Needed when nothing was requested, with an empty list or only skipped entries: no reply
    // would come to finish the message part.
    mergedCheck(actions);
}

void RyPlaybackTimerImpl::onMergedMetadata(size_t index, const std::string &url, Json::Value &value, bool ok,
                                           Actions &actions)
{
    // Not tested for null: loadMerged sends this request only for an entry it found, and the store
    // does not remove records.
    RyPlaybackImpl *merged = m_store.find(m_merged[index].playback);
    if (!ok) {
        // One merged playback that fails holds back the whole load, as its entry stays false while
        // the others may still arrive.
        m_current->messagesLoaded = false;
        logLoadFailure("loadMergerPlayeback", url);
        actions.events.push_back(errorEvent(-1060202, kMessageFail));
        return;
    }
    const Json::Value &message = RyJsonRead::member(value, "message");
    if (!message.isObject()) {
        // A merged playback without a message file has nothing to add and counts as in.
        m_mergedLoaded[index] = true;
        merged->messagesLoaded = true;
        mergedCheck(actions);
        return;
    }
    RyPlaybackFileInfo info = RyPlaybackFiles::fileInfo(message);
    info.url = RyPlaybackFiles::joinUrl(url, info.url);
    merged->setMessageFile(info);
    const std::string fileUrl = info.url;
    requestFile(
        fileUrl,
        [this, index, fileUrl](Json::Value &file, bool fileOk, Actions &after) {
            // Goes through the same step as the own message file; the index sends it down the
            // branch that adds without clearing.
            onMessageFile(static_cast<int>(index), fileUrl, file, fileOk, after);
        },
        actions);
}

void RyPlaybackTimerImpl::onSceneFile(const std::string &url, Json::Value &value, bool ok, Actions &actions)
{
    RyPlaybackImpl *playback = m_current;
    if (!ok) {
        playback->scenesLoaded = false;
        logLoadFailure("loadScene", url);
        actions.events.push_back(errorEvent(-1060203, kSceneFail));
        return;
    }
    // Replaces the whole set, so scenes of an earlier load do not remain.
    playback->replaceScenes(RyPlaybackFiles::scenes(value));
    playback->scenesLoaded = true;
    completionCheck(actions);
}

void RyPlaybackTimerImpl::mergedCheck(Actions &actions)
{
    // Flags true, false, true return here, and the reply for the second entry runs the check
    // again. An empty list passes at once.
    for (bool loaded : m_mergedLoaded)
        if (!loaded)
            return;
    m_current->messagesLoaded = true;
    completionCheck(actions);
}

void RyPlaybackTimerImpl::completionCheck(Actions &actions)
{
    RyPlaybackImpl *playback = m_current;
    // Called after each part, in whatever order they end. m_loadedRaised limits onLoaded to once
    // for each load; startLoad clears it.
    if (!playback || m_loadedRaised || !playback->messagesLoaded || !playback->scenesLoaded
        || !playback->videoPathsLoaded)
        return;
    // Set before the event goes out, so a handler of onLoaded that sets the main media and calls
    // play finds the playback loaded.
    playback->setLoaded(true);
    m_loadedRaised = true;
    actions.events.push_back([](IRyPlaybackTimerEventHandler &h) { h.onLoaded(); });
}

} // namespace RYL
