// The endpoints of the business API: each sends its row of
// RyBizEndpointTable through the one sender below.
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"

#include "rymanager/RyBizEndpointTable.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"

#include <exception>

namespace RYL {

using Endpoints = RyBizEndpointTable;

// Builds the request from the row and hands it to sendRequest, which picks the route and does the
// retries. The parameters are used only to form the query here, so they need not outlive the call.
// The template is defined in this source file, so the calls that instantiate it have to stay here
// too.
template <typename Params, typename Reply>
void RyBizHttpServiceInterfaceImpl::sendQuery(const RyBizEndpoint<Params, Reply> &endpoint, const Params &params,
                                              const RyBizCallback &completion)
{
    HttpRequest request;
    request.setUrl(urlOf(endpoint.query(params)), true);
    request.setRequestType(endpoint.method());
    // Carried with the request because mayTryAgain reads it after a failure: a request sent once
    // is repeated only when the attempt never left.
    request.setSentOnce(endpoint.sentOnce());
    sendRequest(request, completion);
}

// Wraps sendQuery for the usual callback: the envelope's success, code and message are copied into
// a ResponseBase, then the row's reader fills the payload.
template <typename Params, typename Reply>
void RyBizHttpServiceInterfaceImpl::send(const RyBizEndpoint<Params, Reply> &endpoint, const Params &params,
                                         const Callback<Reply> &callback)
{
    // The reader and the callback are captured by value, since the completion usually runs on an
    // HTTP worker after this method has returned.
    const auto read = endpoint.reader();
    sendQuery(endpoint, params,
              [callback, read](Json::Value &data, bool &success, std::string &code, std::string &message) {
                  ResponseBase<Reply> response;
                  response.success = success;
                  response.code = code;
                  response.message = message;
                  try {
                      // The reader runs for failed replies as well and is told so through success,
                      // so it has to cope with the null data of a failed transfer.
                      read(data, success, response.data);
                  } catch (const std::exception &) {
                      // A reply the records cannot be read from is a failed request;
                      // the caller is answered all the same.
                      response = ResponseBase<Reply>();
                      // The response was replaced by a fresh one just before, which drops a
                      // half-filled payload. The server's code is kept, while its message gives
                      // way to a fixed text.
                      response.success = false;
                      response.code = code;
                      response.message = "malformed reply";
                  }
                  // Called outside the try block, so an exception thrown by the caller's own
                  // callback is not mistaken for a malformed reply and answered a second time.
                  if (callback)
                      callback(response);
              });
}

void RyBizHttpServiceInterfaceImpl::login(const RyRoomLoginParams &p, const Callback<RyRoomLoginResponse> &callback)
{
    send(Endpoints::login, p, callback);
}

void RyBizHttpServiceInterfaceImpl::logout(const RyRoomLogoutParams &p, const Callback<RyRoomLogoutResponse> &callback)
{
    send(Endpoints::logout, p, callback);
}

void RyBizHttpServiceInterfaceImpl::getRoomInfo(const RyRequestContext &p,
                                                const Callback<RyRoomGetInfoResponse> &callback)
{
    send(Endpoints::roomInfo, p, callback);
}

// Goes through sendQuery rather than send because its callback takes a second argument, the text
// of the raw data, which send has no place for.
void RyBizHttpServiceInterfaceImpl::getScene(
    const RyRequestContext &p,
    const std::function<void(ResponseBase<RyRoomGetSceneResponse> &, std::string &)> &callback)
{
    // Answered with the styled "data" beside the scenes.
    const auto read = Endpoints::scene.reader();
    sendQuery(Endpoints::scene, p,
              [callback, read](Json::Value &data, bool &success, std::string &code, std::string &message) {
                  ResponseBase<RyRoomGetSceneResponse> response;
                  response.success = success;
                  response.code = code;
                  response.message = message;
                  read(data, success, response.data);
                  // Made from the whole data value and not from the parsed scenes, so it also
                  // holds fields the reader does not use. After a failed transfer the data is null
                  // and the text is that of a JSON null.
                  std::string styled = data.toStyledString();
                  if (callback)
                      callback(response, styled);
              });
}

void RyBizHttpServiceInterfaceImpl::getUserInfo(const RyRoomGetUserParams &p,
                                                const Callback<RyRoomGetUserResponse> &callback)
{
    send(Endpoints::userInfo, p, callback);
}

void RyBizHttpServiceInterfaceImpl::changeState(const RyRoomChangeStateParams &p,
                                                const Callback<RyRoomChangeStateResponse> &callback)
{
    send(Endpoints::changeState, p, callback);
}

void RyBizHttpServiceInterfaceImpl::userMute(const RyMuteUserParams &p, const Callback<RyMuteUserResponse> &callback)
{
    send(Endpoints::userMute, p, callback);
}

void RyBizHttpServiceInterfaceImpl::getGroupInfo(const RyGetGroupInfoParams &p,
                                                 const Callback<RyGetGroupInfoResponse> &callback)
{
    send(Endpoints::groupInfo, p, callback);
}

// The row's reply type is bool because nothing but the outcome comes back; the caller finds that
// in the response's success field.
void RyBizHttpServiceInterfaceImpl::changeGroupLivePushState(const RyGroupLivePushStateParams &p,
                                                             const Callback<bool> &callback)
{
    send(Endpoints::groupLivePushState, p, callback);
}

void RyBizHttpServiceInterfaceImpl::changeRoomLivePushState(const RyRoomLivePushStateParams &p,
                                                            const Callback<bool> &callback)
{
    send(Endpoints::roomLivePushState, p, callback);
}

void RyBizHttpServiceInterfaceImpl::changeUserLivePushState(const RyUserLivePushStateParams &p,
                                                            const Callback<bool> &callback)
{
    send(Endpoints::userLivePushState, p, callback);
}

// Takes no parameters from the caller: application, room, token and user all come from the session
// at the moment of the call, so a later change of room or user does not affect a request already
// sent.
void RyBizHttpServiceInterfaceImpl::setMixStream(const std::function<void(bool)> &callback)
{
    // The room manager rewrites the records on its HTTP worker: copy them
    // under the session lock.
    RyRoomRecord room;
    RyRoomUser user;
    copyRoom(room);
    copyCurrentUser(user);
    RyMixStreamParams p;
    p.appId = sessionAppId;
    p.roomId = room.id;
    p.token = sessionTokenCopy();
    p.userId = user.userId;
    // The template arguments are spelled out because a lambda is not itself a Callback<bool>, and
    // deduction does not consider the conversion.
    send<RyMixStreamParams, bool>(Endpoints::mixStream, p, [callback](ResponseBase<bool> &response) {
        if (callback)
            callback(response.success);
    });
}

// Any type other than 2 or 3, including 0, falls back to the plain live resources. The choice only
// selects a row; the same parameters are passed to whichever is taken.
void RyBizHttpServiceInterfaceImpl::getLiveResources(const RyLiveGetResourceParams &p,
                                                     const Callback<RyLiveGetResourceResponse> &callback)
{
    // type 2 asks for a group's resources, 3 for a temporary live's.
    send(p.type == 2   ? Endpoints::groupLiveResources
         : p.type == 3 ? Endpoints::tempLiveResources
                       : Endpoints::liveResources,
         p, callback);
}

void RyBizHttpServiceInterfaceImpl::getSignalResources(const RySignalGetResourceParams &p,
                                                       const Callback<RySignalGetResourceResponse> &callback)
{
    send(Endpoints::signalResources, p, callback);
}

void RyBizHttpServiceInterfaceImpl::getPlaybackRecords(const RyPlaybackGetResourceParams &p,
                                                       const Callback<RyPlaybackGetResourceResponse> &callback)
{
    send(Endpoints::playbackRecords, p, callback);
}

// Needs nothing beyond the common request context, like getRoomInfo and getScene.
void RyBizHttpServiceInterfaceImpl::getCoursewareList(const RyRequestContext &p,
                                                      const Callback<RyCoursewareGetRecourseRespone> &callback)
{
    send(Endpoints::coursewareList, p, callback);
}

// Maps the action number to a row of the five-element array, so the range check and the array size
// have to change together. Type 4, invite, passes the check and uses index 3. As type is unsigned,
// a negative number from a caller arrives as a huge one and is refused as well.
void RyBizHttpServiceInterfaceImpl::liveConnect(unsigned type, const RyLiveConnectParams &p,
                                                const Callback<bool> &callback)
{
    if (type < 1 || type > 5) {
        // An unknown action is answered at once rather than sent anywhere.
        ResponseBase<bool> response;
        response.message = "unknown liveConnect type";
        if (callback)
            callback(response);
        // The callback has already run on the caller's own thread at this point, before
        // liveConnect returns, unlike the usual answer from a worker.
        return;
    }
    send(Endpoints::liveConnect[type - 1], p, callback);
}

void RyBizHttpServiceInterfaceImpl::getVideoPath(const RyGetVideoPathParams &p,
                                                 const Callback<RyGetVideoPathResponse> &callback)
{
    send(Endpoints::videoPath, p, callback);
}

// Uses sendQuery because the callback takes a plain list. The reply's code and message are
// dropped, so the caller cannot learn from this call why a request failed.
void RyBizHttpServiceInterfaceImpl::getOfflineMessage(
    const RyOfflineMessageParams &p, const std::function<void(const std::vector<std::string> &)> &callback)
{
    // Answered with the messages alone, whatever the reply's "success".
    const auto read = Endpoints::offlineMessage.reader();
    sendQuery(Endpoints::offlineMessage, p,
              [callback, read](Json::Value &data, bool &success, std::string &, std::string &) {
                  // Starts empty, and the callback gets whatever the reader has put in, for failed
                  // replies too.
                  std::vector<std::string> messages;
                  read(data, success, messages);
                  if (callback)
                      callback(messages);
              });
}

} // namespace RYL
