/*
 * Copies the fields of a reply's JSON data into typed records. Single values are generally
 * overwritten, while lists go through records(), which appends, so a list in a record used twice
 * grows unless the method resets it first. The readers of room and group info take the reply's
 * success flag and leave the record alone on failure. The live reader also depends on
 * livePlatform, a value that outlives the call, so its result can depend on earlier replies.
 */
#include "rymanager/RyBizReplyParser.h"

#include "rymanager/RyJsonRead.h"
#include "rymanager/RyLivePlatform.h"

namespace RYL {

using J = RyJsonRead;

void RyBizReplyParser::login(const Json::Value &data, RyRoomLoginResponse &out)
{
    out.result = J::boolean(data, "result");
    out.token = J::text(data, "token");
}

// Takes a bare flag rather than a record so that resultOnly() can serve every reply type that has
// a result member.
void RyBizReplyParser::result(const Json::Value &data, bool &out)
{
    out = J::boolean(data, "result");
}

// Used for both the room and its parent room. Most fields are assigned whether or not the object
// has them; the three guarded by isNull() are assigned only when present, so an absent or null
// member leaves the value the record already had.
void RyBizReplyParser::roomRecord(const Json::Value &object, RyRoomRecord &out)
{
    out.estimatedEndTime = J::text(object, "estimatedEndTime");
    out.estimatedStartTime = J::text(object, "estimatedStartTime");
    out.flag = J::text(object, "flag");
    out.id = J::int32(object, "id");
    out.mode = J::int32(object, "mode");
    out.name = J::text(object, "name");
    out.version = J::text(object, "version");
    // The guard keeps "not sent" apart from a number that was sent: without it a missing
    // parentRoomId would replace the record's own starting value.
    if (!J::member(object, "parentRoomId").isNull())
        out.parentRoomId = J::int32(object, "parentRoomId");
    out.mute = J::boolean(object, "mute");
    out.status = J::int32(object, "status");
    if (!J::member(object, "enableAudio").isNull())
        out.enableAudio = J::int32(object, "enableAudio");
    if (!J::member(object, "enableVideo").isNull())
        out.enableVideo = J::int32(object, "enableVideo");
}

// On failure both records stay exactly as the caller passed them. On success roomRecord() runs for
// both, even if the reply has no parentRoom, so parentRoom being filled in is no sign that a
// parent exists.
void RyBizReplyParser::roomInfo(const Json::Value &data, bool success, RyRoomGetInfoResponse &out)
{
    if (!success)
        return;
    roomRecord(J::member(data, "room"), out.room);
    roomRecord(J::member(data, "parentRoom"), out.parentRoom);
}

void RyBizReplyParser::scenes(const Json::Value &data, RyRoomGetSceneResponse &out)
{
    records(data, "scenes", out.scenes, [](const Json::Value &element, RyRoomScene &scene) {
        scene.time = J::int64(element, "time");
        scene.content = J::text(element, "content");
    });
}

// The paging numbers describe the latest reply, but the users are appended. Reading page 1 and
// then page 2 into the same record therefore leaves the users of both pages beside the pageNo of
// the second.
void RyBizReplyParser::users(const Json::Value &data, RyRoomGetUserResponse &out)
{
    out.pageNo = J::int32(data, "pageNo");
    out.pageSize = J::int32(data, "pageSize");
    out.pages = J::int32(data, "pages");
    out.token = J::text(data, "token");
    out.total = J::int32(data, "total");
    records(data, "users", out.users, [](const Json::Value &element, RyRoomUser &user) {
        user.userId = J::text(element, "userId");
        user.userName = J::text(element, "userName");
        user.mute = J::boolean(element, "mute");
        user.role = J::int32(element, "role");
        user.roomId = J::int32(element, "roomId");
        user.groupFlag = J::text(element, "groupFlag");
        user.groupId = J::text(element, "groupId");
        user.subGroupId = J::text(element, "subGroupId");
        user.status = J::int32(element, "status");
        user.enableAudio = J::int32(element, "enableAudio");
        user.enableVideo = J::int32(element, "enableVideo");
    });
}

void RyBizReplyParser::groupInfo(const Json::Value &data, bool success, RyGetGroupInfoResponse &out)
{
    if (!success)
        return;
    group(J::member(data, "group"), out.group);
    group(J::member(data, "subGroup"), out.subGroup);
}

// Anything but a JSON object leaves the record untouched, so a reply with a group but no subGroup
// fills the first and keeps the starting values of the second.
void RyBizReplyParser::group(const Json::Value &object, RyGroupRecord &out)
{
    if (!object.isObject())
        return;
    out.groupId = J::text(object, "groupId");
    out.roomId = J::int32(object, "roomId");
    out.enableAudio = J::int32(object, "enableAudio");
    out.enableVideo = J::int32(object, "enableVideo");
}

// Works in two steps whose order matters: "live" is read first because its platform text decides
// which resource type the elements of "liveSolution" are read into. One list at most is filled per
// call.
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
        // The shared value changes only when the text maps to a nonzero platform. With a missing
        // or unknown text the platform of an earlier reply stays in force, and the solution below
        // is read by it.
        if (const int platform = livePlatformOf(out.live.platform))
            livePlatform = platform;
        out.live.roomId = J::int32(live, "roomId");
        out.live.status = J::int32(live, "status");
    }
    const Json::Value &solution = J::member(data, "liveSolution");
    // Returns before the reset below, so a reply without a solution keeps the one already in the
    // record.
    if (solution.isNull())
        return;
    // Read back from the shared value, not from this reply's text, so that the platform kept from
    // an earlier reply counts too.
    const int platform = livePlatform;
    RyLiveSolution &target = out.liveSolution;
    // Clears all the resource lists, as records() would otherwise append to those of an earlier
    // reply, perhaps of another platform. For a platform outside 1 to 4 the solution then stays
    // empty.
    target = RyLiveSolution();
    // Platforms 1 and 3 share one resource type and one list. The sole difference is sdkServerAdd,
    // which is read for 3 and keeps its starting value for 1.
    if (platform == 1 || platform == 3) {
        const bool withServer = platform == 3;
        records(solution, "resources", target.rtcResources,
                [withServer](const Json::Value &element, RyRtcResource &resource) {
                    resource.expire = J::int64(element, "expire");
                    resource.liveAppId = J::text(element, "liveAppId");
                    resource.liveBizId = J::int32(element, "liveBizId");
                    resource.role = J::text(element, "role");
                    resource.roomId = J::int32(element, "roomId");
                    resource.sdkAppId = J::text(element, "sdkAppId");
                    resource.userFlag = J::text(element, "userFlag");
                    resource.userId = J::text(element, "userId");
                    resource.userSig = J::text(element, "userSig");
                    if (withServer)
                        resource.sdkServerAdd = J::text(element, "sdkServerAdd");
                });
    } else if (platform == 2) {
        records(solution, "resources", target.agoraResources,
                [](const Json::Value &element, RyAgoraResource &resource) {
                    resource.expire = static_cast<int32_t>(J::int64(element, "expire"));
                    resource.role = J::text(element, "role");
                    // roomId is text in this record, whereas the resources of platforms 1 and 3
                    // read it as a 32-bit number.
                    resource.roomId = J::text(element, "roomId");
                    resource.sdkAppId = J::text(element, "sdkAppId");
                    resource.token = J::text(element, "token");
                    resource.userId = J::text(element, "userId");
                    resource.uid = J::text(element, "uid");
                });
    } else if (platform == 4) {
        records(solution, "resources", target.xyLinkResources,
                [](const Json::Value &element, RyXyLinkResource &resource) {
                    resource.xyLinkRoomId = J::text(element, "xyLinkRoomId");
                    resource.enterpriseId = J::text(element, "enterpriseId");
                    resource.xyLinkRoomPassword = J::text(element, "xyLinkRoomPassword");
                    resource.userId = J::text(element, "userId");
                    resource.cloudServer = J::text(element, "cloudServer");
                });
    }
}

// The fields come from three levels: the data itself, signalSolution inside it, and
// topicAliyunMqtts inside that. No level is checked for presence, so this relies on the RyJsonRead
// calls accepting the value that member() gives for a missing object.
void RyBizReplyParser::signalResources(const Json::Value &data, RySignalGetResourceResponse &out)
{
    const Json::Value &solution = J::member(data, "signalSolution");
    out.signalSolution.brokenUrl = J::text(solution, "brokenUrl");
    out.signalSolution.instanceId = J::text(solution, "instanceId");
    out.signalSolution.host = J::text(solution, "host");
    out.signalSolution.keepAliveTime = J::int32(solution, "keepAliveTime");
    const Json::Value &mqtt = J::member(solution, "topicAliyunMqtts");
    // The topics are appended while the other fields are overwritten, so a refresh into the same
    // record would keep the old topics in front of the new ones.
    records(mqtt, "topics", out.signalSolution.mqtt.topics, [](const Json::Value &element, RyMqttTopic &topic) {
        topic.catlog = J::text(element, "catlog");
        topic.messageType = J::text(element, "messageType");
        topic.name = J::text(element, "name");
    });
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

// Stops at the first character that is not a digit, so a leading space or sign gives 0. The bound
// is tested before each further digit: 100000000 may still take one, giving at most 1000000009,
// which fits a 32-bit int. Longer input is cut, not rejected: "1234567890123" stops after nine
// digits and gives 123456789.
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
    records(data, "recordMappings", out.recordMappings, [](const Json::Value &element, RyRecordMappingInfo &record) {
        record.id = J::int32(element, "id");
        record.roomId = J::int32(element, "roomId");
        record.createTime = J::text(element, "createTime");
        record.startTime = J::int64(element, "startTime");
        record.endTime = J::int64(element, "endTime");
        record.status = J::int32(element, "status");
        record.filePath = J::text(element, "filePath");
        record.updateTime = J::text(element, "updateTime");
        record.complete = J::boolean(element, "complete");
        // The version arrives as text and is kept as its major number: "1.0" gives 1, and a text
        // without leading digits gives 0.
        record.playbackVersion = leadingInteger(J::text(element, "playbackVersion"));
    });
}

// Each element has a nested "solution" with an id, del and updateTime of its own. These are kept
// in info.solution, apart from the element's id and del, and must not be mixed up with them.
void RyBizReplyParser::coursewareList(const Json::Value &data, RyCoursewareGetRecourseRespone &out)
{
    records(data, "list", out.list, [](const Json::Value &element, RyCoursewareInfo &info) {
        info.id = J::int32(element, "id");
        info.name = J::text(element, "name");
        info.platform = J::text(element, "platform");
        info.fileType = J::text(element, "fileType");
        info.del = J::boolean(element, "del");
        info.source = J::int32(element, "source");
        info.status = J::int32(element, "status");
        const Json::Value &solution = J::member(element, "solution");
        info.solution.access = J::int32(solution, "access");
        info.solution.coursewareId = J::int32(solution, "coursewareId");
        info.solution.createTime = J::text(solution, "createTime");
        info.solution.cwExpired = J::text(solution, "cwExpired");
        info.solution.cwPf = J::text(solution, "cwPf");
        info.solution.cwSign = J::text(solution, "cwSign");
        info.solution.cwUser = J::text(solution, "cwUser");
        info.solution.del = J::boolean(solution, "del");
        info.solution.domain = J::text(solution, "domain");
        info.solution.rycoursewareid = J::text(solution, "rycoursewareid");
        info.solution.id = J::int32(solution, "id");
        info.solution.roomid = J::int32(solution, "roomid");
        info.solution.updateTime = J::text(solution, "updateTime");
    });
}

void RyBizReplyParser::videoPaths(const Json::Value &data, RyGetVideoPathResponse &out)
{
    records(data, "videos", out.videos, [](const Json::Value &element, RyVideoInfo &video) {
        video.id = J::int32(element, "id");
        video.roomId = J::int32(element, "roomId");
        video.appId = J::int32(element, "appId");
        video.url = J::text(element, "url");
    });
}

// A string element is taken as it is; any other goes through scalarText(), so each array element
// yields one entry and the order of the reply is kept.
std::vector<std::string> RyBizReplyParser::offlineMessages(const Json::Value &data)
{
    std::vector<std::string> messages;
    records(data, "messages", messages, [](const Json::Value &element, std::string &message) {
        message = element.isString() ? element.asString() : RyJsonRead::scalarText(element);
    });
    return messages;
}

// Replaces the caller's list, unlike the other list readers here, because the messages are first
// gathered in a new vector.
void RyBizReplyParser::offlineMessages(const Json::Value &data, std::vector<std::string> &out)
{
    out = offlineMessages(data);
}

} // namespace RYL
