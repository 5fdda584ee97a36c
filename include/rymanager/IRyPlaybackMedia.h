#pragma once

#include "rymanager/RyManagerExport.h"

#include <cstdint>
#include <string>

namespace RYL {

// One recorded stream of a playback. The SDK owns it; the pointer stays
// valid for the life of the process.
class RYMANAGER_API IRyPlaybackMedia
{
public:
    virtual ~IRyPlaybackMedia();

    virtual int64_t getStartTime() = 0;
    virtual int64_t getEndTime() = 0;
    // The player's position in the stream, in ms, kept by the caller.
    virtual int getPosition() = 0;
    // Stored only when 0 <= ms <= the duration.
    virtual void setPosition(int ms) = 0;
    virtual int getDuration() = 0;
    virtual std::string getUserName() = 0;
    virtual std::string getUserId() = 0;
    virtual int getRoomId() = 0;
    virtual int getRole() = 0;
    virtual std::string getUrl() = 0;
    virtual std::string getMimeType() = 0;
    // 12 for an auxiliary stream, else 11.
    virtual int getStreamType() = 0;
    virtual bool isActive() = 0;
    virtual void setActive(bool active) = 0;
    virtual int64_t getRelativeStartTime() = 0;
    virtual int64_t getRelativeEndTime() = 0;
    virtual int64_t getMilliDuration() = 0;
    virtual int64_t getCreateTime() = 0;
    virtual int64_t getLastUpdateTime() = 0;
};

} // namespace RYL
