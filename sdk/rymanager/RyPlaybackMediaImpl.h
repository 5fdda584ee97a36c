#pragma once

#include "rymanager/IRyPlaybackMedia.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace RYL {

// One recorded stream of a playback, read from an element of the metadata
// file's "mediaList". The caller moves the position and the timer the
// active flag from other threads; the URL may be filled in later from the
// video paths.
class RyPlaybackMediaImpl : public IRyPlaybackMedia
{
public:
    RyPlaybackMediaImpl(const Json::Value &element, int32_t roomId);

    int64_t getStartTime() override { return m_startTime; }
    int64_t getEndTime() override { return m_endTime; }
    int getPosition() override { return m_position; }
    void setPosition(int ms) override;
    int getDuration() override { return m_duration; }
    std::string getUserName() override { return m_userName; }
    std::string getUserId() override { return m_userId; }
    int getRoomId() override { return m_roomId; }
    int getRole() override { return m_role; }
    std::string getUrl() override;
    std::string getMimeType() override { return m_mimeType; }
    int getStreamType() override { return m_streamType; }
    bool isActive() override { return m_active; }
    void setActive(bool active) override { m_active = active; }
    int64_t getRelativeStartTime() override { return m_relativeStartTime; }
    int64_t getRelativeEndTime() override { return m_relativeEndTime; }
    int64_t getMilliDuration() override { return m_milliDuration; }
    int64_t getCreateTime() override { return m_createTime; }
    int64_t getLastUpdateTime() override { return m_lastUpdateTime; }

    // The server's id of the stream, which the video paths name.
    int32_t id() const { return m_id; }
    void setUrl(const std::string &url);

private:
    const std::string m_userName;
    const std::string m_userId;
    const int32_t m_roomId;
    const int32_t m_id;
    const int32_t m_role;
    std::mutex m_urlLock;
    std::string m_url;
    const std::string m_mimeType;
    const int64_t m_startTime;
    const int64_t m_endTime;
    std::atomic<int> m_position{0};
    const int32_t m_duration;
    std::atomic<bool> m_active{false};
    const int32_t m_streamType;
    const int64_t m_relativeStartTime;
    const int64_t m_relativeEndTime;
    const int64_t m_milliDuration;
    const int64_t m_createTime;
    const int64_t m_lastUpdateTime;
};

} // namespace RYL
