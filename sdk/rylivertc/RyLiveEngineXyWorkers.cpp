// The two workers of a connected call: the main-picture report to the
// school's live service, and the statistics tick that turns the SDK's
// audio levels and transport figures into volume and network events.

#include "rylivertc/RyLiveEngineXyImpl.h"

#include "rylivertc/RyEngineLog.h"

#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/UtilsId.h"
#include "rycommon/UtilsString.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace RYL {

namespace {

constexpr const char *kMainImagePath = "/live/setMainImage";
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr int kTickWrap = 1201;

// Gives a string as it is, and a number or bool as compact JSON, so 17 and "17" both read 17.
// Null, arrays and objects give an empty text, which covers a field absent from the reply.
std::string jsonText(const Json::Value &value)
{
    if (value.isString())
        return value.asString();
    if (value.isIntegral() || value.isBool() || value.isDouble()) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }
    return std::string();
}

// Scales 0..127 to 0..100 and cuts the fraction: 127 gives 100, 64 gives 50 and 1 gives 0. A level
// outside that range gives a figure outside 0..100.
int percentOf(int level)
{
    return static_cast<int>(static_cast<double>(level) / 127.0 * 100.0);
}

} // namespace

// Builds the path and query without a host; mainImageLoop puts the base before it. The app id and
// token are text and are URL-encoded, while the room and device numbers need no encoding.
std::string RyLiveEngineXyImpl::mainImageUrl() const
{
    const RyLiveJoinContext join = joinRecord();
    auto enc = [](const std::string &value) { return UtilsString::UrlEncoder(value); };
    return std::string(kMainImagePath) + "?appId=" + enc(join.sdkAppId) + "&requestId=" + UtilsId::requestId()
           + "&roomId=" + std::to_string(join.userRoomId) + "&deviceType=5"
           + "&deviceId=" + std::to_string(m_deviceNumber.load()) + "&token=" + enc(join.token);
}

// Asks the service until it confirms once, the call is over or the sleep is cut short. Each round
// sleeps first, so the first request goes out one interval after the start.
void RyLiveEngineXyImpl::mainImageLoop(const CallFlag &over)
{
    IHttpClient *client = getHttpClient(1);
    if (!client) {
        reportError(-60101, " set mainhost faile!");
        return;
    }
    int failures = 0;
    while (!*over) {
        const Timing t = timing();
        if (!workerSleep(*over, t.mainImageIntervalMs))
            break;
        // A round outside state 4 sends nothing and does not count as a failure.
        if (m_callState != 4)
            continue;
        std::string base;
        {
            // The base is copied under the lock, and the lock is dropped before the blocking
            // request, so a slow service does not hold up users of the settings.
            std::lock_guard<std::mutex> lock(m_settingsLock);
            base = m_apiBase;
        }
        // The URL carries the token: it is never logged.
        HttpRequest request;
        request.setRequestType(HTTP_GET);
        if (base.empty())
            request.setUrl(mainImageUrl(), false);
        else
            request.setUrl(base + mainImageUrl(), true);
        HttpResponse response;
        client->syncRequest(request, &response);
        if (checkMainImageReply(response))
            break;
        // The counter runs 1, 2, 3, 0, so the caller hears of the 4th, 8th and 12th failure, and
        // so on, while the requests go on in between.
        failures = (failures + 1) % 4;
        if (failures == 0)
            reportError(-60102, "reset mainhost faile!");
    }
    // The breaks above leave the loop for this line, so the client is given back on success as
    // well as at the end of the call.
    destroyHttpClient(client);
}

// True ends the reporting loop; false means another try after the next interval. A failed request,
// an oversized body, text that is not a JSON object and a reply without success all count as
// false.
bool RyLiveEngineXyImpl::checkMainImageReply(HttpResponse &response)
{
    RyLogParams r = record("setMainImage");
    if (!response.isSucceed()) {
        r.add("errCode", std::to_string(response.getResponseCode())).add("errMsg", response.gerErrorBuffer());
        W(r);
        return false;
    }
    const std::string body = response.responseDataAsString();
    // A body of exactly 65536 bytes still passes; one byte more is refused before parsing.
    if (body.size() > kMaxReplyBytes)
        return false;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // The object check must precede the lookups below: JsonCpp accepts a lookup by name just on an
    // object or null, not on an array or number.
    if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors) || !root.isObject())
        return false;
    // Just a JSON true counts; the text "true" or the number 1 is treated as a refusal.
    if (root["success"].isBool() && root["success"].asBool()) {
        r.add("stage", "success");
        W(r);
        return true;
    }
    r.add("errCode", jsonText(root["code"])).add("errMsg", jsonText(root["message"]));
    W(r);
    return false;
}

// One tick drives both reports, each at its own multiple of the tick interval. The previous
// figures live here and are passed by reference, so each run of the loop starts afresh.
void RyLiveEngineXyImpl::statLoop(const CallFlag &over)
{
    int tick = 0;
    int previousType = 1;
    // Bitrate sums are not expected below zero, so -1 matches no real reading and the first one is
    // reported even when it is all zeros.
    long long previousFirst = -1;
    long long previousSecond = -1;
    try {
        for (;;) {
            if (!workerSleep(*over, timing().statTickMs))
                break;
            if (m_callState != 4)
                continue;
            // The tick stays within 1..1201: 1200 is followed by 1201, and 1201 by 1. It stands
            // still while the call is not in state 4.
            tick = tick + 1 > kTickWrap ? 1 : tick + 1;
            // Read once, so the test for zero and the modulo see the same value even if the
            // setting changes in between. With 5, reports fall on ticks 1, 6, 11 and so on.
            const int volumeTicks = m_volumeTicks;
            if (volumeTicks > 0 && tick % volumeTicks == 1)
                reportVolumes();
            const int networkTicks = m_networkTicks;
            if (networkTicks > 0 && tick % networkTicks == 1)
                reportNetwork(previousType, previousFirst, previousSecond);
        }
    } catch (const std::exception &e) {
        // An exception from a report ends the loop, not just the tick; the end record below is
        // still written.
        W(record("error").add("errMsg", std::string("getStatic crash:") + e.what()));
    }
    W(record("getStatic").add("stage", "end"));
}

void RyLiveEngineXyImpl::reportVolumes()
{
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (!nemo)
        return;
    std::vector<RyLiveVolumeInfo> volumes;
    if (const NemoSDK::NemoAudioLevelList *levels = nemo->getAudioLevels()) {
        std::lock_guard<std::mutex> lock(m_rosterMutex);
        for (int i = 0; levels->items && i < levels->count; ++i) {
            const NemoSDK::NemoAudioLevel &level = levels->items[i];
            RyLiveVolumeInfo info;
            // Kept when the level has no presence or its participant is not in the map, so the
            // volume is still reported.
            info.userId = "unknown";
            if (level.presence >= 1) {
                auto user = m_participantUsers.find(text(level.participantId));
                if (user != m_participantUsers.end())
                    info.userId = user->second;
            }
            info.volume = percentOf(level.level);
            volumes.push_back(info);
        }
    }
    // The local level goes in last and does not depend on the SDK's list, so the caller gets at
    // least one entry.
    RyLiveVolumeInfo local;
    local.userId = "";
    local.volume = percentOf(m_localAudioLevel);
    volumes.push_back(local);
    // The roster lock is already released here. The render lock is held through the handler's
    // call; being recursive, it can be taken again by the handler on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onUserVoiceVolume(volumes.data(), static_cast<unsigned>(volumes.size()), 100);
}

// Sends an event when the quality type or either bitrate sum has changed since the last one sent.
void RyLiveEngineXyImpl::reportNetwork(int &previousType, long long &previousFirst, long long &previousSecond)
{
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (!nemo)
        return;
    const NemoSDK::NemoStatistics *stats = nemo->getStatistics();
    if (!stats)
        return;
    // Only the figures are read, at once: the snapshot stays the SDK's.
    auto sumAudio = [](const NemoSDK::NemoAudioStatList &list) {
        long long sum = 0;
        for (int i = 0; list.items && i < list.count; ++i)
            sum += list.items[i].bitrate;
        return sum;
    };
    auto sumVideo = [](const NemoSDK::NemoVideoStatList &list) {
        long long sum = 0;
        for (int i = 0; list.items && i < list.count; ++i)
            sum += list.items[i].bitrate;
        return sum;
    };
    const long long first = sumAudio(stats->audioSend) + sumVideo(stats->videoSend);
    const long long second = sumAudio(stats->audioReceive) + sumVideo(stats->videoReceive);
    // Congestion above zero gives 3 whatever the loss. Otherwise loss decides: 0 percent gives 1,
    // 5 percent gives 2, and 10 percent or more gives 3.
    int type = 3;
    if (stats->congestion <= 0)
        type = stats->lossPercent < 1 ? 1 : stats->lossPercent < 10 ? 2 : 3;
    if (type == previousType && first == previousFirst && second == previousSecond)
        return;
    // The state may have changed since statLoop tested it. Leaving before the previous figures are
    // stored means that they still describe the last event sent.
    if (m_callState == 6)
        return;
    // The record is for a change of type; a change of bitrate alone gives the event without it.
    if (type != previousType)
        W(record("onNetworkTypeChanged").add("preState", previousType).add("curState", type));
    previousType = type;
    previousFirst = first;
    previousSecond = second;
    RyLiveNetworkQuality quality;
    quality.userId = "";
    quality.quality = type;
    quality.reserved1 = static_cast<int32_t>(first);
    quality.reserved2 = static_cast<int32_t>(second);
    std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onNetworkQualityChanged(quality, nullptr, 0);
}

} // namespace RYL
