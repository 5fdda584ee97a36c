// The endpoints of the business API: each builds its GET query and reads the
// reply's "data" into its payload record.
#include "RyBizHttpServiceInterfaceImpl.h"

#include "RyBizQuery.h"
#include "RyBizReplyParser.h"
#include "RyManagerHelpers.h"
#include "RySessionUserLock.h"
#include "RySessionValues.h"

#include <json/writer.h>

#include <exception>

namespace RYL {

using P = RyBizReplyParser;

template <typename T, typename Fill>
void RyBizHttpServiceInterfaceImpl::send(const std::string &pathAndQuery, const Callback<T> &callback, Fill fill)
{
    HttpRequest request;
    request.setUrl(urlOf(pathAndQuery), true);
    request.setRequestType(HTTP_GET);
    sendRequest(request, [callback, fill](Json::Value &data, bool &success, std::string &code, std::string &message) {
        ResponseBase<T> response;
        response.success = success;
        response.code = code;
        response.message = message;
        try {
            fill(data, success, response.data);
        } catch (const std::exception &) {
            // A reply the records cannot be read from is a failed request;
            // the caller is answered all the same.
            response = ResponseBase<T>();
            response.success = false;
            response.code = code;
            response.message = "malformed reply";
        }
        if (callback)
            callback(response);
    });
}

void RyBizHttpServiceInterfaceImpl::login(const RyRoomLoginParams &p, const Callback<RyRoomLoginResponse> &callback)
{
    RyBizQuery q("/room/login", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("expire", p.expire)
        .add("random", p.random)
        .add("role", p.role)
        .add("tokenExpire", p.tokenExpire)
        .add("userId", p.userId)
        .add("userGroup", p.userGroup)
        .addEncoded("name", p.name)
        .add("sdkType", p.sdkType)
        .add("sdkVersion", p.sdkVersion)
        .add("sign", p.sign)
        .add("groupId", p.groupId)
        .add("subGroupId", p.subGroupId);
    send<RyRoomLoginResponse>(q.text(), callback,
                              [](const Json::Value &data, bool, RyRoomLoginResponse &out) { P::login(data, out); });
}

void RyBizHttpServiceInterfaceImpl::logout(const RyRoomLogoutParams &p, const Callback<RyRoomLogoutResponse> &callback)
{
    RyBizQuery q("/room/logout", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token).addEncoded("name", p.name).add("userId", p.userId);
    send<RyRoomLogoutResponse>(q.text(), callback, [](const Json::Value &data, bool, RyRoomLogoutResponse &out) {
        P::result(data, out.result);
    });
}

void RyBizHttpServiceInterfaceImpl::getRoomInfo(const RyRequestContext &p, const Callback<RyRoomGetInfoResponse> &callback)
{
    RyBizQuery q("/room/getRoomInfo", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token);
    send<RyRoomGetInfoResponse>(q.text(), callback, [](const Json::Value &data, bool success, RyRoomGetInfoResponse &out) {
        P::roomInfo(data, success, out);
    });
}

void RyBizHttpServiceInterfaceImpl::getScene(
    const RyRequestContext &p,
    const std::function<void(ResponseBase<RyRoomGetSceneResponse> &, std::string &)> &callback)
{
    RyBizQuery q("/room/getScene", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token);
    HttpRequest request;
    request.setUrl(urlOf(q.text()), true);
    request.setRequestType(HTTP_GET);
    sendRequest(request, [callback](Json::Value &data, bool &success, std::string &code, std::string &message) {
        ResponseBase<RyRoomGetSceneResponse> response;
        response.success = success;
        response.code = code;
        response.message = message;
        P::scenes(data, response.data);
        std::string styled = data.toStyledString();
        if (callback)
            callback(response, styled);
    });
}

void RyBizHttpServiceInterfaceImpl::getUserInfo(const RyRoomGetUserParams &p, const Callback<RyRoomGetUserResponse> &callback)
{
    RyBizQuery q("/room/getUserInfo", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("token", p.token)
        .add("pageNo", p.pageNo)
        .add("pageSize", p.pageSize);
    if (!p.targetUserId.empty())
        q.add("targetUserId", p.targetUserId);
    if (!p.targetUserCode.empty())
        q.add("targetUserCode", p.targetUserCode);
    send<RyRoomGetUserResponse>(q.text(), callback, [](const Json::Value &data, bool, RyRoomGetUserResponse &out) {
        P::users(data, out);
    });
}

void RyBizHttpServiceInterfaceImpl::changeState(const RyRoomChangeStateParams &p,
                                                const Callback<RyRoomChangeStateResponse> &callback)
{
    RyBizQuery q("/room/changeState", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("token", p.token)
        .add("state", p.state)
        .addEncoded("userFlag", p.userFlag);
    send<RyRoomChangeStateResponse>(q.text(), callback,
                                    [](const Json::Value &data, bool, RyRoomChangeStateResponse &out) {
                                        P::result(data, out.result);
                                    });
}

void RyBizHttpServiceInterfaceImpl::userMute(const RyMuteUserParams &p, const Callback<RyMuteUserResponse> &callback)
{
    RyBizQuery q("/room/userMute", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("token", p.token)
        .add("userIds", p.userIds)
        .add("mute", p.mute);
    send<RyMuteUserResponse>(q.text(), callback, [](const Json::Value &data, bool, RyMuteUserResponse &out) {
        P::result(data, out.result);
    });
}

void RyBizHttpServiceInterfaceImpl::getGroupInfo(const RyGetGroupInfoParams &p, const Callback<RyGetGroupInfoResponse> &callback)
{
    RyBizQuery q("/group/getGroupInfo", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("groupId", p.groupId)
        .add("subGroupId", p.subGroupId)
        .add("token", p.token);
    send<RyGetGroupInfoResponse>(q.text(), callback,
                                 [](const Json::Value &data, bool success, RyGetGroupInfoResponse &out) {
                                     P::groupInfo(data, success, out);
                                 });
}

namespace {
const auto kNoPayload = [](const Json::Value &, bool, bool &) {};
}

void RyBizHttpServiceInterfaceImpl::changeGroupLivePushState(const RyGroupLivePushStateParams &p,
                                                             const Callback<bool> &callback)
{
    RyBizQuery q("/group/changeLivePushState", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("groupId", p.groupId)
        .add("subGroupId", p.subGroupId)
        .add("userFlag", p.userFlag)
        .add("enableAudio", p.enableAudio)
        .add("enableVideo", p.enableVideo)
        .add("token", p.token);
    send<bool>(q.text(), callback, kNoPayload);
}

void RyBizHttpServiceInterfaceImpl::changeRoomLivePushState(const RyRoomLivePushStateParams &p,
                                                            const Callback<bool> &callback)
{
    RyBizQuery q("/room/changeLivePushState", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("enableAudio", p.enableAudio)
        .add("enableVideo", p.enableVideo)
        .add("token", p.token);
    send<bool>(q.text(), callback, kNoPayload);
}

void RyBizHttpServiceInterfaceImpl::changeUserLivePushState(const RyUserLivePushStateParams &p,
                                                            const Callback<bool> &callback)
{
    RyBizQuery q("/user/changeLivePushState", p.appId);
    q.add("requestId", p.requestId)
        .add("roomId", p.roomId)
        .add("userIds", p.userIds)
        .add("enableAudio", p.enableAudio)
        .add("enableVideo", p.enableVideo)
        .add("token", p.token);
    send<bool>(q.text(), callback, kNoPayload);
}

void RyBizHttpServiceInterfaceImpl::setMixStream(const std::function<void(bool)> &callback)
{
    // The room manager rewrites the records on its HTTP worker: copy them
    // under the session lock.
    RyRoomRecord room;
    RyRoomUser user;
    copyRoom(room);
    copyCurrentUser(user);
    RyBizQuery q("/room/setMixStream", sessionAppId);
    q.add("requestId", makeRequestId())
        .add("roomId", room.id)
        .add("token", sessionTokenCopy())
        .add("userId", user.userId);
    send<bool>(q.text(), [callback](ResponseBase<bool> &response) {
        if (callback)
            callback(response.success);
    }, kNoPayload);
}

void RyBizHttpServiceInterfaceImpl::getLiveResources(const RyLiveGetResourceParams &p,
                                                     const Callback<RyLiveGetResourceResponse> &callback)
{
    const char *path = p.type == 2 ? "/live/getGroupResources" : p.type == 3 ? "/live/getTempResources" : "/live/getResources";
    RyBizQuery q(path, p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token);
    if (p.type == 2)
        q.add("groupId", p.id).add("subGroupId", p.subGroupId);
    else if (p.type == 3)
        q.add("tempLiveId", p.id);
    send<RyLiveGetResourceResponse>(q.text(), callback,
                                    [](const Json::Value &data, bool, RyLiveGetResourceResponse &out) {
                                        P::liveResources(data, out);
                                    });
}

void RyBizHttpServiceInterfaceImpl::getSignalResources(const RySignalGetResourceParams &p,
                                                       const Callback<RySignalGetResourceResponse> &callback)
{
    RyBizQuery q("/channel/getSignalResources", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token);
    if (!p.groupId.empty())
        q.add("groupId", p.groupId);
    send<RySignalGetResourceResponse>(q.text(), callback,
                                      [](const Json::Value &data, bool, RySignalGetResourceResponse &out) {
                                          P::signalResources(data, out);
                                      });
}

void RyBizHttpServiceInterfaceImpl::getPlaybackRecords(const RyPlaybackGetResourceParams &p,
                                                       const Callback<RyPlaybackGetResourceResponse> &callback)
{
    RyBizQuery q("/playback/records", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token).add("groupId", p.groupId);
    if (p.versionSelector == 0)
        q.add("playbackVersions", "1.0,2.0");
    else if (p.versionSelector == 1)
        q.add("playbackVersions", "1.0");
    else if (p.versionSelector == 2)
        q.add("playbackVersions", "2.0");
    send<RyPlaybackGetResourceResponse>(q.text(), callback,
                                        [](const Json::Value &data, bool, RyPlaybackGetResourceResponse &out) {
                                            P::playbackRecords(data, out);
                                        });
}

void RyBizHttpServiceInterfaceImpl::getCoursewareList(const RyRequestContext &p,
                                                      const Callback<RyCoursewareGetRecourseRespone> &callback)
{
    RyBizQuery q("/courseware/list", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("token", p.token);
    send<RyCoursewareGetRecourseRespone>(q.text(), callback,
                                         [](const Json::Value &data, bool, RyCoursewareGetRecourseRespone &out) {
                                             P::coursewareList(data, out);
                                         });
}

void RyBizHttpServiceInterfaceImpl::liveConnect(unsigned type, const RyLiveConnectParams &p, const Callback<bool> &callback)
{
    static const char *const paths[] = {"/liveConnect/apply", "/liveConnect/cancelApply", "/liveConnect/stop",
                                        "/liveConnect/invite", "/liveConnect/agree"};
    if (type < 1 || type > 5) {
        // An unknown action is answered at once rather than sent anywhere.
        ResponseBase<bool> response;
        response.message = "unknown liveConnect type";
        if (callback)
            callback(response);
        return;
    }
    RyBizQuery q(paths[type - 1], p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId);
    int32_t parentRoomId = 0;
    {
        std::shared_lock<std::shared_mutex> lock(sessionUserLock());
        if (sessionParentRoom)
            parentRoomId = sessionParentRoom->id;
    }
    if (parentRoomId != 0)
        q.add("parentRoomId", parentRoomId);
    q.add("token", p.token);
    if (type >= 3)
        q.add("users", p.users);
    send<bool>(q.text(), callback, kNoPayload);
}

void RyBizHttpServiceInterfaceImpl::getVideoPath(const RyGetVideoPathParams &p, const Callback<RyGetVideoPathResponse> &callback)
{
    RyBizQuery q("/video/getVideoPath", p.appId);
    q.add("requestId", p.requestId).add("roomId", p.roomId).add("videoIds", p.videoIds).add("token", p.token);
    send<RyGetVideoPathResponse>(q.text(), callback, [](const Json::Value &data, bool, RyGetVideoPathResponse &out) {
        P::videoPaths(data, out);
    });
}

void RyBizHttpServiceInterfaceImpl::getOfflineMessage(const RyOfflineMessageParams &p,
                                                      const std::function<void(const std::vector<std::string> &)> &callback)
{
    RyBizQuery q("/message/getOfflineMessage", p.appId);
    q.add("requestId", p.requestId)
        .add("parentRoomId", p.parentRoomId)
        .add("roomId", p.roomId)
        .add("token", p.token)
        .add("startTime", p.startTime);
    HttpRequest request;
    request.setUrl(urlOf(q.text()), true);
    request.setRequestType(HTTP_GET);
    sendRequest(request, [callback](Json::Value &data, bool &, std::string &, std::string &) {
        const std::vector<std::string> messages = P::offlineMessages(data);
        if (callback)
            callback(messages);
    });
}

} // namespace RYL
