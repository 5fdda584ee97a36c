/*
 * Declares the business operations as asynchronous calls: a parameter record goes in, and a typed
 * reply comes back through the callback. The calls return nothing, so a caller learns of success
 * and failure alike from the reply's success, code and message.
 */
#pragma once

#include "rymanager/ResponseBase.h"
#include "rymanager/RyBizParams.h"
#include "rymanager/RyBizResponses.h"

#include <functional>
#include <string>

namespace RYL {

// The SDK's business API: one operation per endpoint, each answering once
// through its typed callback.
class IRyBizHttpServiceInterface
{
public:
    // The reply comes by non-const reference, so a callback can move the payload out; one that
    // needs it after returning should take its own copy.
    template <typename T>
    using Callback = std::function<void(ResponseBase<T> &)>;

    virtual ~IRyBizHttpServiceInterface() = default;
    // It has an empty body, so implementations need not override it. It still holds a place in the
    // virtual table, and removing it would shift the operations below for separately built
    // callers.
    virtual void reserved(int, int) {}
    virtual void login(const RyRoomLoginParams &params, const Callback<RyRoomLoginResponse> &callback) = 0;
    virtual void logout(const RyRoomLogoutParams &params, const Callback<RyRoomLogoutResponse> &callback) = 0;
    virtual void getRoomInfo(const RyRequestContext &params, const Callback<RyRoomGetInfoResponse> &callback) = 0;
    // Unlike the other operations, its callback also receives a string next to the typed reply, so
    // the Callback alias does not fit.
    virtual void
    getScene(const RyRequestContext &params,
             const std::function<void(ResponseBase<RyRoomGetSceneResponse> &, std::string &)> &callback) = 0;
    virtual void getUserInfo(const RyRoomGetUserParams &params, const Callback<RyRoomGetUserResponse> &callback) = 0;
    virtual void changeState(const RyRoomChangeStateParams &params,
                             const Callback<RyRoomChangeStateResponse> &callback) = 0;
    virtual void userMute(const RyMuteUserParams &params, const Callback<RyMuteUserResponse> &callback) = 0;
    virtual void getLiveResources(const RyLiveGetResourceParams &params,
                                  const Callback<RyLiveGetResourceResponse> &callback) = 0;
    virtual void getSignalResources(const RySignalGetResourceParams &params,
                                    const Callback<RySignalGetResourceResponse> &callback) = 0;
    virtual void getPlaybackRecords(const RyPlaybackGetResourceParams &params,
                                    const Callback<RyPlaybackGetResourceResponse> &callback) = 0;
    virtual void getCoursewareList(const RyRequestContext &params,
                                   const Callback<RyCoursewareGetRecourseRespone> &callback) = 0;
};

} // namespace RYL
