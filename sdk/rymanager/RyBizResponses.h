/*
 * Value records that RyBizReplyParser fills from the data of a reply. The result flags start as
 * false, so a record that no reply was read into does not look like a success. The lists start
 * empty and are appended to by the parser, so use a new record for each reply.
 */
#pragma once

#include "rymanager/RyLiveRecords.h"
#include "rymanager/RyRoomRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// The payload records of the business API's typed replies.

namespace RYL {

struct RyRoomLoginResponse
{
    bool result = false;
    std::string token;
};

struct RyRoomLogoutResponse
{
    bool result = false;
};

struct RyRoomChangeStateResponse
{
    bool result = false;
};

struct RyMuteUserResponse
{
    bool result = false;
    std::string reserved;
};

struct RyRoomGetInfoResponse
{
    RyRoomRecord room;
    RyRoomRecord parentRoom;
};

struct RyRoomGetSceneResponse
{
    std::vector<RyRoomScene> scenes;
};

struct RyRoomGetUserResponse
{
    std::vector<RyRoomUser> users;
    int32_t pageNo = 0;
    int32_t pageSize = 0;
    int32_t pages = 0;
    std::string token;
    int32_t total = 0;
};

// Both groups are stored by value, so an absent one is not null but a record with its starting
// values.
struct RyGetGroupInfoResponse
{
    RyGroupRecord group;
    RyGroupRecord subGroup;
};

struct RyLiveGetResourceResponse
{
    RyLiveInfo live;
    RyLiveSolution liveSolution;
};

struct RySignalGetResourceResponse
{
    RySignalSolution signalSolution;
    int32_t role = 0;
    std::string userFlag;
    std::string userSid;
    int64_t systemTime = 0;
    int32_t heartBeatInterval = 0;
    int32_t heartBeatOffset = 0;
    // The one number here that does not start at 0; the 2 holds until signalResources() assigns
    // the field.
    int32_t offlineSignal = 2;
};

struct RyPlaybackGetResourceResponse
{
    std::vector<RyRecordMappingInfo> recordMappings;
};

struct RyCoursewareGetRecourseRespone
{
    std::vector<RyCoursewareInfo> list;
};

struct RyGetVideoPathResponse
{
    std::vector<RyVideoInfo> videos;
};

} // namespace RYL
