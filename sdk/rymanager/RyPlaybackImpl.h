#pragma once

#include "rymanager/RyGuardedList.h"
#include "rymanager/RyPlaybackMediaCollectionImpl.h"
#include "rymanager/RyPlaybackMediaImpl.h"

#include "rymanager/IRyPlayback.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace RYL {

// The "mateData" of a playback's metadata file.
struct RyPlaybackMetaData
{
    std::string createTime;
    std::string roomVersion;
    std::string playbackVersion;
    int64_t duration = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    int64_t relativeStartTime = 0;
    int64_t relativeEndTime = 0;
};

// Where a playback's message or scene file is and what it covers.
struct RyPlaybackFileInfo
{
    int64_t startTime = 0;
    int64_t endTime = 0;
    std::string url;
    int64_t relativeStartTime = 0;
    int64_t relativeEndTime = 0;
    int32_t id = 0;
    int32_t roomId = 0;
};

// One recorded playback: its server record, and what the timer loads into
// it (media, messages, scenes). Loading runs on the business API's workers
// while the caller and the timeline read, so every part has a lock.
//
// Media records are never freed before the playback: a reload replaces the
// list, and pointers callers hold stay valid.
class RyPlaybackImpl : public IRyPlayback
{
public:
    explicit RyPlaybackImpl(const RyPlaybackRecordMapping &mapping);

    RyPlaybackRecordMapping *getRecordMapping() override { return &m_mapping; }
    int getReserved() override { return 0; }
    int getPlaybackVersion() override { return m_mapping.playbackVersion; }
    int getState() override { return m_state; }
    IRyPlaybackMediaCollection *getMediaCollection() override { return &m_mediaCollection; }
    RyPlaybackMessageSet getMessages() override;
    std::string getSceneContent() override;
    int getExtraValue() override { return m_mapping.reserved > 0 ? m_mapping.reserved : 0; }
    bool isLoaded() override { return m_loaded; }

    void setState(int state) { m_state = state; }
    void setSceneContent(const std::string &content);

    void setMetaData(const RyPlaybackMetaData &meta);
    RyPlaybackMetaData metaData();
    void setMessageFile(const RyPlaybackFileInfo &info);
    RyPlaybackFileInfo messageFile();
    void setSceneFile(const RyPlaybackFileInfo &info);
    RyPlaybackFileInfo sceneFile();

    // Replaces the media list by these records.
    void replaceMedia(std::vector<std::unique_ptr<RyPlaybackMediaImpl>> media);
    std::vector<RyPlaybackMediaImpl *> media();

    void clearMessages();
    void addMessages(const std::vector<RyPlaybackMessage> &messages);
    // The messages after `after` (from the first when none) whose time is
    // not later than `until`, in set order.
    std::vector<RyPlaybackMessage> messagesBetween(const std::optional<RyPlaybackMessage> &after, int64_t until);

    void replaceScenes(std::vector<RyPlaybackScene> scenes);
    // The scene that applies at `time`: the latest one whose time has come
    // (of equal times the later in the list); false when none has.
    bool sceneAt(int64_t time, std::string &content);

    // Load flags.
    std::atomic<bool> messagesLoaded{false};
    std::atomic<bool> scenesLoaded{false};
    std::atomic<bool> videoPathsLoaded{false};
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    RyPlaybackRecordMapping m_mapping;
    std::atomic<int> m_state{0};
    std::atomic<bool> m_loaded{false};

    std::mutex m_lock; // what follows up to the media
    RyPlaybackMetaData m_meta;
    RyPlaybackFileInfo m_messageFile;
    RyPlaybackFileInfo m_sceneFile;
    std::string m_sceneContent;
    RyPlaybackMessageSet m_messages;
    std::vector<RyPlaybackScene> m_scenes;

    std::mutex m_mediaLock;
    std::vector<std::unique_ptr<RyPlaybackMediaImpl>> m_ownedMedia;
    RyGuardedList<IRyPlaybackMedia *> m_media;
    RyPlaybackMediaCollectionImpl m_mediaCollection{m_media};
};

} // namespace RYL
