/*
 * Lists the calls of the business API as typed constants, each pairing the parameters a request is
 * built from with the reply its callback receives. RyBizHttpServiceInterfaceImpl passes a row to
 * its send templates, which deduce both types from it, so a method whose parameters or callback do
 * not fit the row fails to compile. The rows are const and hold nothing of a single request, so
 * calls share them.
 */
#pragma once

#include "rymanager/RyBizEndpoint.h"
#include "rymanager/RyBizParams.h"
#include "rymanager/RyBizResponses.h"

#include <string>
#include <vector>

namespace RYL {

// Every endpoint of the business API, described once; the service sends
// them all through one sender. The endpoints answered without a payload
// have bool as their reply.
struct RyBizEndpointTable
{
    template <typename Params, typename Reply>
    using Endpoint = RyBizEndpoint<Params, Reply>;

    static const Endpoint<RyRoomLoginParams, RyRoomLoginResponse> login;
    static const Endpoint<RyRoomLogoutParams, RyRoomLogoutResponse> logout;
    static const Endpoint<RyRequestContext, RyRoomGetInfoResponse> roomInfo;
    static const Endpoint<RyRequestContext, RyRoomGetSceneResponse> scene;
    static const Endpoint<RyRoomGetUserParams, RyRoomGetUserResponse> userInfo;
    static const Endpoint<RyRoomChangeStateParams, RyRoomChangeStateResponse> changeState;
    static const Endpoint<RyMuteUserParams, RyMuteUserResponse> userMute;
    static const Endpoint<RyGetGroupInfoParams, RyGetGroupInfoResponse> groupInfo;
    static const Endpoint<RyGroupLivePushStateParams, bool> groupLivePushState;
    static const Endpoint<RyRoomLivePushStateParams, bool> roomLivePushState;
    static const Endpoint<RyUserLivePushStateParams, bool> userLivePushState;
    static const Endpoint<RyMixStreamParams, bool> mixStream;
    // The three live rows share their parameter and reply types because getLiveResources picks one
    // of them by the type field in a single expression.
    static const Endpoint<RyLiveGetResourceParams, RyLiveGetResourceResponse> liveResources;
    static const Endpoint<RyLiveGetResourceParams, RyLiveGetResourceResponse> groupLiveResources;
    static const Endpoint<RyLiveGetResourceParams, RyLiveGetResourceResponse> tempLiveResources;
    static const Endpoint<RySignalGetResourceParams, RySignalGetResourceResponse> signalResources;
    static const Endpoint<RyPlaybackGetResourceParams, RyPlaybackGetResourceResponse> playbackRecords;
    static const Endpoint<RyRequestContext, RyCoursewareGetRecourseRespone> coursewareList;
    // By action: apply, cancel, stop, invite, agree.
    static const Endpoint<RyLiveConnectParams, bool> liveConnect[5];
    static const Endpoint<RyGetVideoPathParams, RyGetVideoPathResponse> videoPath;
    // The reply is the bare list of messages, which getOfflineMessage hands on without a
    // ResponseBase around it.
    static const Endpoint<RyOfflineMessageParams, std::vector<std::string>> offlineMessage;
};

} // namespace RYL
