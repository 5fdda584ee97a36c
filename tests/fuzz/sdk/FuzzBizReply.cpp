// The business API replies: the first byte picks the endpoint (its low four
// bits) and, for the live resources, the back end in use before the reply
// (its next two bits); the rest is the reply body. The body is read into
// the envelope, and the envelope's "data" into the endpoint's typed payload
// as the endpoint does: the endpoints answered through ResponseBase catch a
// parser's exception as a malformed reply, the scene, offline-message and
// server-time readers do not.
#include "rymanager/RyBizEnvelope.h"
#include "rymanager/RyBizReplyParser.h"
#include "rymanager/RyBizResponses.h"
#include "rymanager/RyHelper.h"
#include "rymanager/RyLivePlatform.h"
#include "rymanager/ResponseBase.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

using P = RYL::RyBizReplyParser;

// As the endpoints' answer wrapper fills ResponseBase<T>.
template <typename T, typename Fill>
void answer(const RYL::RyBizEnvelope &envelope, Fill fill)
{
    RYL::ResponseBase<T> response;
    response.success = envelope.success;
    response.code = envelope.code;
    response.message = envelope.message;
    try {
        fill(envelope.data, envelope.success, response.data);
    } catch (const std::exception &) {
        response = RYL::ResponseBase<T>();
        response.message = "malformed reply";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned selector = data[0];
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    const RYL::RyBizEnvelope envelope = RYL::RyBizEnvelope::read(body);
    RYL::livePlatform = 1 + static_cast<int>((selector >> 4) & 3);

    switch (selector & 15) {
    case 0:
        answer<RYL::RyRoomLoginResponse>(
            envelope, [](const Json::Value &d, bool, RYL::RyRoomLoginResponse &out) { P::login(d, out); });
        break;
    case 1:
        answer<RYL::RyRoomLogoutResponse>(
            envelope, [](const Json::Value &d, bool, RYL::RyRoomLogoutResponse &out) { P::result(d, out.result); });
        break;
    case 2:
        answer<RYL::RyRoomGetInfoResponse>(
            envelope, [](const Json::Value &d, bool ok, RYL::RyRoomGetInfoResponse &out) { P::roomInfo(d, ok, out); });
        break;
    case 3: {
        RYL::ResponseBase<RYL::RyRoomGetSceneResponse> response;
        P::scenes(envelope.data, response.data);
        const std::string styled = envelope.data.toStyledString();
        break;
    }
    case 4:
        answer<RYL::RyRoomGetUserResponse>(
            envelope, [](const Json::Value &d, bool, RYL::RyRoomGetUserResponse &out) { P::users(d, out); });
        break;
    case 5:
        answer<RYL::RyRoomChangeStateResponse>(
            envelope,
            [](const Json::Value &d, bool, RYL::RyRoomChangeStateResponse &out) { P::result(d, out.result); });
        break;
    case 6:
        answer<RYL::RyMuteUserResponse>(
            envelope, [](const Json::Value &d, bool, RYL::RyMuteUserResponse &out) { P::result(d, out.result); });
        break;
    case 7:
        answer<RYL::RyGetGroupInfoResponse>(
            envelope,
            [](const Json::Value &d, bool ok, RYL::RyGetGroupInfoResponse &out) { P::groupInfo(d, ok, out); });
        break;
    case 8:
        // Push states, mixing and the live-connect actions carry no payload.
        answer<bool>(envelope, [](const Json::Value &, bool, bool &) {});
        break;
    case 9:
        answer<RYL::RyLiveGetResourceResponse>(
            envelope,
            [](const Json::Value &d, bool, RYL::RyLiveGetResourceResponse &out) { P::liveResources(d, out); });
        break;
    case 10:
        answer<RYL::RySignalGetResourceResponse>(
            envelope,
            [](const Json::Value &d, bool, RYL::RySignalGetResourceResponse &out) { P::signalResources(d, out); });
        break;
    case 11:
        answer<RYL::RyPlaybackGetResourceResponse>(
            envelope,
            [](const Json::Value &d, bool, RYL::RyPlaybackGetResourceResponse &out) { P::playbackRecords(d, out); });
        break;
    case 12:
        answer<RYL::RyCoursewareGetRecourseRespone>(
            envelope,
            [](const Json::Value &d, bool, RYL::RyCoursewareGetRecourseRespone &out) { P::coursewareList(d, out); });
        break;
    case 13:
        answer<RYL::RyGetVideoPathResponse>(
            envelope, [](const Json::Value &d, bool, RYL::RyGetVideoPathResponse &out) { P::videoPaths(d, out); });
        break;
    case 14: {
        const std::vector<std::string> messages = P::offlineMessages(envelope.data);
        break;
    }
    default: {
        const std::string time = RYL::RyHelper::timeText(envelope.data);
        break;
    }
    }
    return 0;
}
