/*
 * Plain value records, each holding the inputs of one request, with no behaviour beyond their
 * starting values. Some derive from RyRequestContext and add just the fields special to their
 * request; the others stand alone and carry appId and requestId themselves. Numbers start at 0 and
 * texts empty, so a field left unset looks the same as one set to 0 or to an empty text.
 */
#pragma once

#include "rymanager/RyRequestContext.h"

#include <cstdint>
#include <string>

// The parameter records of the business API's endpoints.

namespace RYL {

// Has no token field, unlike the other records that stand apart from RyRequestContext: the login
// reply is what brings a token (RyRoomLoginResponse). It carries a sign instead.
struct RyRoomLoginParams
{
    int32_t appId = 0;
    std::string requestId;
    std::string sdkVersion;
    int32_t sdkType = 0;
    int32_t roomId = 0;
    int64_t expire = 0;
    std::string random;
    int32_t role = 0;
    int64_t tokenExpire = 0;
    std::string userId;
    std::string userGroup;
    std::string groupId;
    std::string subGroupId;
    std::string name;
    std::string sign;
};

struct RyRoomLogoutParams : RyRequestContext
{
    std::string name;
    std::string userId;
};

struct RyRoomGetUserParams : RyRequestContext
{
    std::string targetUserId;
    std::string targetUserCode;
    int32_t pageNo = 0;
    int32_t pageSize = 0;
};

struct RyRoomChangeStateParams : RyRequestContext
{
    int32_t state = 0;
    std::string userFlag;
};

struct RyMuteUserParams : RyRequestContext
{
    int32_t reserved = 0;
    std::string reservedText;
    // One text, not a list: nothing in this record splits, joins or checks it.
    std::string userIds;
    int32_t mute = 0;
};

struct RyGetGroupInfoParams
{
    int32_t appId = 0;
    std::string requestId;
    int32_t roomId = 0;
    std::string groupId;
    std::string subGroupId;
    std::string token;
};

struct RyGroupLivePushStateParams
{
    int32_t appId = 0;
    std::string requestId;
    int32_t roomId = 0;
    std::string groupId;
    std::string subGroupId;
    int32_t enableAudio = 0;
    int32_t enableVideo = 0;
    std::string userFlag;
    std::string token;
};

// enableVideo stands before enableAudio here, the reverse of RyGroupLivePushStateParams. Both are
// int32_t, so values given by position in the wrong order still compile.
struct RyRoomLivePushStateParams
{
    int32_t appId = 0;
    std::string requestId;
    std::string userName;
    int32_t enableVideo = 0;
    int32_t enableAudio = 0;
    int32_t roomId = 0;
    std::string token;
};

struct RyUserLivePushStateParams
{
    int32_t appId = 0;
    std::string requestId;
    int32_t roomId = 0;
    int32_t enableVideo = 0;
    int32_t enableAudio = 0;
    std::string userIds;
    std::string token;
};

// type 2: id is the group id; type 3: the temporary live id.
struct RyLiveGetResourceParams : RyRequestContext
{
    int32_t reserved = 0;
    // Starts at 0, which is neither of the two kinds named above, so the caller has to set it
    // along with id.
    int32_t type = 0;
    std::string id;
    std::string subGroupId;
};

// The group id travels in the context's groupId.
struct RySignalGetResourceParams : RyRequestContext
{
};

// The group id travels in the context's groupId; versionSelector 0 asks for
// "1.0,2.0", 1 for "1.0", 2 for "2.0", any other value for no version.
struct RyPlaybackGetResourceParams : RyRequestContext
{
    int32_t versionSelector = 0;
};

// The values of "/room/setMixStream", all from the session.
struct RyMixStreamParams : RyRequestContext
{
    std::string userId;
};

struct RyLiveConnectParams
{
    int32_t appId = 0;
    std::string requestId;
    std::string sdkVersion;
    int32_t sdkType = 0;
    int32_t parentRoomId = 0;
    int32_t roomId = 0;
    std::string users;
    std::string token;
};

struct RyGetVideoPathParams
{
    int32_t appId = 0;
    std::string requestId;
    int32_t roomId = 0;
    std::string videoIds;
    std::string token;
};

struct RyOfflineMessageParams
{
    int32_t appId = 0;
    std::string requestId;
    int32_t parentRoomId = 0;
    int32_t roomId = 0;
    std::string groupId;
    int64_t startTime = 0;
    std::string token;
};

} // namespace RYL
