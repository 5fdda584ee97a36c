#include "RyBizReplyParser.h"

#include "RyJsonRead.h"
#include "RyLivePlatform.h"

namespace RYL {

using J = RyJsonRead;

void RyBizReplyParser::login(const Json::Value &data, RyRoomLoginResponse &out)
{
    out.result = J::boolean(data, "result");
    out.token = J::text(data, "token");
}

void RyBizReplyParser::result(const Json::Value &data, bool &out)
{
    out = J::boolean(data, "result");
}

void RyBizReplyParser::roomRecord(const Json::Value &object, RyRoomRecord &out)
{
    out.estimatedEndTime = J::text(object, "estimatedEndTime");
    out.estimatedStartTime = J::text(object, "estimatedStartTime");
    out.flag = J::text(object, "flag");
    out.id = J::int32(object, "id");
    out.mode = J::int32(object, "mode");
    out.name = J::text(object, "name");
    out.version = J::text(object, "version");
    if (!J::member(object, "parentRoomId").isNull())
        out.parentRoomId = J::int32(object, "parentRoomId");
    out.mute = J::boolean(object, "mute");
    out.status = J::int32(object, "status");
    if (!J::member(object, "enableAudio").isNull())
        out.enableAudio = J::int32(object, "enableAudio");
    if (!J::member(object, "enableVideo").isNull())
        out.enableVideo = J::int32(object, "enableVideo");
}

void RyBizReplyParser::roomInfo(const Json::Value &data, bool success, RyRoomGetInfoResponse &out)
{
    if (!success)
        return;
    roomRecord(J::member(data, "room"), out.room);
    roomRecord(J::member(data, "parentRoom"), out.parentRoom);
}

void RyBizReplyParser::scene(const Json::Value &element, RyRoomScene &out)
{
    out.time = J::int64(element, "time");
    out.content = J::text(element, "content");
}

void RyBizReplyParser::scenes(const Json::Value &data, RyRoomGetSceneResponse &out)
{
    records(data, "scenes", out.scenes, scene);
}

void RyBizReplyParser::users(const Json::Value &data, RyRoomGetUserResponse &out)
{
    out.pageNo = J::int32(data, "pageNo");
    out.pageSize = J::int32(data, "pageSize");
    out.pages = J::int32(data, "pages");
    out.token = J::text(data, "token");
    out.total = J::int32(data, "total");
    records(data, "users", out.users, user);
}

void RyBizReplyParser::user(const Json::Value &element, RyRoomUser &out)
{
    out.userId = J::text(element, "userId");
    out.userName = J::text(element, "userName");
    out.mute = J::boolean(element, "mute");
    out.role = J::int32(element, "role");
    out.roomId = J::int32(element, "roomId");
    out.groupFlag = J::text(element, "groupFlag");
    out.groupId = J::text(element, "groupId");
    out.subGroupId = J::text(element, "subGroupId");
    out.status = J::int32(element, "status");
    out.enableAudio = J::int32(element, "enableAudio");
    out.enableVideo = J::int32(element, "enableVideo");
}

void RyBizReplyParser::groupInfo(const Json::Value &data, bool success, RyGetGroupInfoResponse &out)
{
    if (!success)
        return;
    group(J::member(data, "group"), out.group);
    group(J::member(data, "subGroup"), out.subGroup);
}

void RyBizReplyParser::group(const Json::Value &object, RyGroupRecord &out)
{
    if (!object.isObject())
        return;
    out.groupId = J::text(object, "groupId");
    out.roomId = J::int32(object, "roomId");
    out.enableAudio = J::int32(object, "enableAudio");
    out.enableVideo = J::int32(object, "enableVideo");
}

void RyBizReplyParser::liveResources(const Json::Value &data, RyLiveGetResourceResponse &out)
{
    const Json::Value &live = J::member(data, "live");
    if (live.isObject()) {
        out.live.appId = J::int32(live, "appId");
        out.live.estimatedEndTime = J::text(live, "estimatedEndTime");
        out.live.estimatedStartTime = J::text(live, "estimatedStartTime");
        out.live.flag = J::text(live, "flag");
        out.live.id = J::int32(live, "id");
        out.live.name = J::text(live, "name");
        out.live.liveSolution = J::text(live, "liveSolution");
        out.live.platform = J::text(live, "platform");
        if (const int platform = livePlatformOf(out.live.platform))
            livePlatform = platform;
        out.live.roomId = J::int32(live, "roomId");
        out.live.status = J::int32(live, "status");
    }
    const Json::Value &solution = J::member(data, "liveSolution");
    if (solution.isNull())
        return;
    const int platform = livePlatform;
    RyLiveSolution &target = out.liveSolution;
    target = RyLiveSolution();
    if (platform == 1 || platform == 3) {
        const bool withServer = platform == 3;
        records(solution, "resources", target.rtcResources, [withServer](const Json::Value &element, RyRtcResource &r) {
            rtcResource(element, withServer, r);
        });
    } else if (platform == 2) {
        records(solution, "resources", target.agoraResources, agoraResource);
    } else if (platform == 4) {
        records(solution, "resources", target.xyLinkResources, xyLinkResource);
    }
}

void RyBizReplyParser::rtcResource(const Json::Value &element, bool withServer, RyRtcResource &out)
{
    out.expire = J::int64(element, "expire");
    out.liveAppId = J::text(element, "liveAppId");
    out.liveBizId = J::int32(element, "liveBizId");
    out.role = J::text(element, "role");
    out.roomId = J::int32(element, "roomId");
    out.sdkAppId = J::text(element, "sdkAppId");
    out.userFlag = J::text(element, "userFlag");
    out.userId = J::text(element, "userId");
    out.userSig = J::text(element, "userSig");
    if (withServer)
        out.sdkServerAdd = J::text(element, "sdkServerAdd");
}

void RyBizReplyParser::agoraResource(const Json::Value &element, RyAgoraResource &out)
{
    out.expire = static_cast<int32_t>(J::int64(element, "expire"));
    out.role = J::text(element, "role");
    out.roomId = J::text(element, "roomId");
    out.sdkAppId = J::text(element, "sdkAppId");
    out.token = J::text(element, "token");
    out.userId = J::text(element, "userId");
    out.uid = J::text(element, "uid");
}

void RyBizReplyParser::xyLinkResource(const Json::Value &element, RyXyLinkResource &out)
{
    out.xyLinkRoomId = J::text(element, "xyLinkRoomId");
    out.enterpriseId = J::text(element, "enterpriseId");
    out.xyLinkRoomPassword = J::text(element, "xyLinkRoomPassword");
    out.userId = J::text(element, "userId");
    out.cloudServer = J::text(element, "cloudServer");
}

void RyBizReplyParser::signalResources(const Json::Value &data, RySignalGetResourceResponse &out)
{
    const Json::Value &solution = J::member(data, "signalSolution");
    out.signalSolution.brokenUrl = J::text(solution, "brokenUrl");
    out.signalSolution.instanceId = J::text(solution, "instanceId");
    out.signalSolution.host = J::text(solution, "host");
    out.signalSolution.keepAliveTime = J::int32(solution, "keepAliveTime");
    const Json::Value &mqtt = J::member(solution, "topicAliyunMqtts");
    records(mqtt, "topics", out.signalSolution.mqtt.topics, topic);
    out.signalSolution.mqtt.clientId = J::text(mqtt, "clientId");
    out.signalSolution.mqtt.expireTimestamp = J::int64(mqtt, "expireTimestamp");
    out.signalSolution.mqtt.password = J::text(mqtt, "password");
    out.signalSolution.mqtt.username = J::text(mqtt, "username");
    out.role = J::int32(data, "role");
    out.userFlag = J::text(data, "userFlag");
    out.userSid = J::text(data, "userSid");
    out.systemTime = J::int64(data, "systemTime");
    out.heartBeatInterval = J::int32(data, "heartBeatInterval");
    out.heartBeatOffset = J::int32(data, "heartBeatOffset");
    out.offlineSignal = J::int32(data, "offlineSignal");
}

void RyBizReplyParser::topic(const Json::Value &element, RyMqttTopic &out)
{
    out.catlog = J::text(element, "catlog");
    out.messageType = J::text(element, "messageType");
    out.name = J::text(element, "name");
}

int RyBizReplyParser::leadingInteger(const std::string &text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

void RyBizReplyParser::playbackRecords(const Json::Value &data, RyPlaybackGetResourceResponse &out)
{
    records(data, "recordMappings", out.recordMappings, recordMapping);
}

void RyBizReplyParser::recordMapping(const Json::Value &element, RyRecordMappingInfo &out)
{
    out.id = J::int32(element, "id");
    out.roomId = J::int32(element, "roomId");
    out.createTime = J::text(element, "createTime");
    out.startTime = J::int64(element, "startTime");
    out.endTime = J::int64(element, "endTime");
    out.status = J::int32(element, "status");
    out.filePath = J::text(element, "filePath");
    out.updateTime = J::text(element, "updateTime");
    out.complete = J::boolean(element, "complete");
    out.playbackVersion = leadingInteger(J::text(element, "playbackVersion"));
}

void RyBizReplyParser::coursewareList(const Json::Value &data, RyCoursewareGetRecourseRespone &out)
{
    records(data, "list", out.list, courseware);
}

void RyBizReplyParser::courseware(const Json::Value &element, RyCoursewareInfo &out)
{
    out.id = J::int32(element, "id");
    out.name = J::text(element, "name");
    out.platform = J::text(element, "platform");
    out.fileType = J::text(element, "fileType");
    out.del = J::boolean(element, "del");
    out.source = J::int32(element, "source");
    out.status = J::int32(element, "status");
    const Json::Value &solution = J::member(element, "solution");
    out.solution.access = J::int32(solution, "access");
    out.solution.coursewareId = J::int32(solution, "coursewareId");
    out.solution.createTime = J::text(solution, "createTime");
    out.solution.cwExpired = J::text(solution, "cwExpired");
    out.solution.cwPf = J::text(solution, "cwPf");
    out.solution.cwSign = J::text(solution, "cwSign");
    out.solution.cwUser = J::text(solution, "cwUser");
    out.solution.del = J::boolean(solution, "del");
    out.solution.domain = J::text(solution, "domain");
    out.solution.rycoursewareid = J::text(solution, "rycoursewareid");
    out.solution.id = J::int32(solution, "id");
    out.solution.roomid = J::int32(solution, "roomid");
    out.solution.updateTime = J::text(solution, "updateTime");
}

void RyBizReplyParser::videoPaths(const Json::Value &data, RyGetVideoPathResponse &out)
{
    records(data, "videos", out.videos, video);
}

void RyBizReplyParser::video(const Json::Value &element, RyVideoInfo &out)
{
    out.id = J::int32(element, "id");
    out.roomId = J::int32(element, "roomId");
    out.appId = J::int32(element, "appId");
    out.url = J::text(element, "url");
}

std::vector<std::string> RyBizReplyParser::offlineMessages(const Json::Value &data)
{
    std::vector<std::string> messages;
    records(data, "messages", messages, [](const Json::Value &element, std::string &message) {
        message = element.isString() ? element.asString() : RyJsonRead::scalarText(element);
    });
    return messages;
}

void RyBizReplyParser::offlineMessages(const Json::Value &data, std::vector<std::string> &out)
{
    out = offlineMessages(data);
}

} // namespace RYL
