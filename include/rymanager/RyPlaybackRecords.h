#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

namespace RYL {

class IRyPlayback;

// One playback record of the server, as a playback keeps it.
struct RyPlaybackRecordMapping
{
    int32_t id = 0;
    int32_t roomId = 0;
    std::string createTime;
    int32_t reserved = 0;
    int32_t status = 0;
    // URL of the playback's metadata file.
    std::string filePath;
    int64_t startTime = 0;
    int64_t endTime = 0;
    bool complete = false;
    int32_t playbackVersion = 1;
};

// One recorded classroom message: the decimal message type, "|", then the
// message JSON, at an absolute time in milliseconds.
struct RyPlaybackMessage
{
    int64_t time = 0;
    std::string content;
    int32_t relativeTime = 0;

    // Ordered by time, then by content; two messages equal in both are one.
    bool operator<(const RyPlaybackMessage &other) const
    {
        return std::tie(time, content) < std::tie(other.time, other.content);
    }
};

using RyPlaybackMessageSet = std::set<RyPlaybackMessage>;

// One scene of a playback: what the classroom showed from `time` on.
struct RyPlaybackScene
{
    int64_t time = 0;
    std::string content;
};

// A playback whose messages join the selected one; an entry with a skip
// value other than 0 is not fetched.
struct RyPlaybackMergeEntry
{
    IRyPlayback *playback = nullptr;
    int32_t skip = 0;
};

} // namespace RYL
