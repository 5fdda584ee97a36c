#pragma once

// The room the frame benchmarks watch: scripted members who publish their
// camera, and the join record of the student who sees them.

#include "rtcsim/RtcSimControl.h"
#include "rylivertc/RyLiveRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace framebench {

constexpr const char *kAppId = "1400";
constexpr const char *kRoomId = "880001";

// The run every frame benchmark measures: sixteen members at 640x360,
// 15 frames a second, for 10 seconds.
constexpr int kUsers = 16;
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 360;
constexpr int kFps = 15;
constexpr int kSeconds = 10;

// Names prefix + (first + i) for i below count.
inline std::vector<std::string> memberNames(const std::string &prefix, int first, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(first + i));
    return names;
}

// Each member joins the room and publishes a camera of the size and rate.
inline void seatPublishers(const std::vector<std::string> &members, uint32_t width, uint32_t height, int fps)
{
    for (const std::string &user : members) {
        rtcsim::control::join(kAppId, kRoomId, user);
        rtcsim::control::publish(kAppId, kRoomId, user, true, false, width, height, fps);
    }
}

inline RYL::RyLiveJoinContext studentJoin(const std::string &userId)
{
    RYL::RyLiveJoinContext join;
    join.sdkAppId = kAppId;
    join.roomId = kRoomId;
    join.userId = userId;
    join.userSig = "sig";
    return join;
}

} // namespace framebench
