/*
 * Plain value records for replies of the business API, with no methods and no locking of their
 * own. Numbers start at 0, flags at false and texts and lists empty, so a field that a reply
 * leaves out keeps a defined value. The larger records hold the smaller ones by value: a live
 * solution holds lists of resources, and a signalling solution holds its MQTT access with its
 * topics. Copying a record therefore copies everything below it.
 */
#pragma once

#include "rymanager/RyCourseware.h"
#include "rymanager/RyPlaybackRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// The entry records of the live, signalling, playback, courseware and video
// replies of the business API.

namespace RYL {

struct RyLiveInfo
{
    int32_t appId = 0;
    std::string estimatedEndTime;
    std::string estimatedStartTime;
    std::string flag;
    int32_t id = 0;
    // A text here, not the RyLiveSolution struct below.
    std::string liveSolution;
    std::string name;
    std::string platform;
    int32_t roomId = 0;
    int32_t status = 0;
};

struct RyRtcResource
{
    std::string role;
    int64_t expire = 0;
    std::string userFlag;
    std::string sdkAppId;
    std::string sdkServerAdd;
    std::string userSig;
    std::string userId;
    std::string liveAppId;
    int32_t liveBizId = 0;
    // A number here but a text in RyAgoraResource; onChangeSubGroup() converts it with
    // std::to_string for the join values.
    int32_t roomId = 0;
};

struct RyAgoraResource
{
    std::string role;
    int32_t expire = 0;
    std::string sdkAppId;
    std::string roomId;
    std::string token;
    std::string uid;
    std::string userId;
};

struct RyXyLinkResource
{
    std::string enterpriseId;
    std::string xyLinkRoomId;
    std::string xyLinkRoomPassword;
    std::string cloudServer;
    std::string userId;
};

// Exactly one list is filled by a reply.
struct RyLiveSolution
{
    std::vector<RyRtcResource> rtcResources;
    std::vector<RyAgoraResource> agoraResources;
    std::vector<RyXyLinkResource> xyLinkResources;
};

struct RyMqttTopic
{
    std::string catlog;
    std::string messageType;
    std::string name;
};

struct RyMqttAccess
{
    std::vector<RyMqttTopic> topics;
    int64_t expireTimestamp = 0;
    std::string clientId;
    std::string username;
    std::string password;
    std::string reserved;
};

struct RySignalSolution
{
    std::string brokenUrl;
    std::string instanceId;
    std::string host;
    RyMqttAccess mqtt;
    int32_t keepAliveTime = 0;
};

struct RyRecordMappingInfo
{
    int32_t id = 0;
    int32_t roomId = 0;
    std::string createTime;
    // Start and end are 64-bit numbers, while the creation and update times are texts.
    int64_t startTime = 0;
    int64_t endTime = 0;
    int32_t status = 0;
    std::string filePath;
    std::string updateTime;
    bool complete = false;
    int32_t playbackVersion = 0;
};

struct RyCoursewareInfo
{
    int32_t id = 0;
    std::string name;
    std::string platform;
    std::string fileType;
    bool del = false;
    int32_t source = 0;
    int32_t status = 0;
    RyCoursewareSolution solution;
};

struct RyVideoInfo
{
    int32_t appId = 0;
    int32_t roomId = 0;
    int32_t id = 0;
    std::string url;
};

} // namespace RYL
