/*
 * Sends camera and microphone status as GET requests and logs the ones that fail. A Channel
 * couples one HTTP client with the count of its unanswered requests, and it is shared by the
 * reporter and the callbacks of its requests. A report raises the count before it is sent; its
 * callback logs a failure and lowers the count again. Whichever comes last, the release or the
 * final reply, destroys the client. setContext() has to come first, because reports are dropped
 * while there is no channel.
 */
#include "rylivertc/RyRtcBizReporter.h"

#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/IRyCommonLog.h"
#include "rycommon/LogMask.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsId.h"
#include "rycommon/UtilsString.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace RYL {

namespace {

constexpr const char *kPath = "/user/synMediaStatus";
constexpr size_t kMaxReply = 64 * 1024;

// Accepts a reply field as text or as a number, so 5 and "5" both give the text 5. Arrays and
// objects give an empty text, as asString() would throw on them.
std::string jsonText(const Json::Value &value)
{
    if (value.isString())
        return value.asString();
    if (value.isNull())
        return std::string();
    if (value.isIntegral() || value.isBool() || value.isDouble()) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }
    return std::string();
}

void logFailure(const std::string &url, const std::string &code, const std::string &message)
{
    RyLogParams record;
    record.add("MOD", "RTCBiz").add("requestUrl:", LogMask::maskText(url)).add("errCode", code).add("errMsg", message);
    getRyCommonLogInstance()->writeKeyValueLog(record, 3);
}

// A report counts as delivered only when the transfer succeeded and the body is an object whose
// "success" is the boolean true; {"success":1} is logged as a failure. An oversized or unreadable
// body is logged with an empty code and message.
void onReply(const std::string &url, HttpResponse response)
{
    if (!response.isSucceed()) {
        logFailure(url, std::to_string(response.getResponseCode()), response.gerErrorBuffer());
        return;
    }
    const std::string body = response.responseDataAsString();
    Json::Value root;
    bool success = false;
    std::string code;
    std::string message;
    if (body.size() <= kMaxReply) {
        Json::CharReaderBuilder builder;
        // Bounds the parser's recursion, so that a deeply nested reply cannot use up the thread's
        // stack.
        builder["stackLimit"] = 64;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        bool read = false;
        try {
            read = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
        } catch (const std::exception &) {
            // The reader throws past its depth limit: an unreadable reply.
        }
        // Looking up a key throws on arrays and plain values, so the type is checked first. A
        // missing key reads as null, which jsonText() turns into an empty text.
        if (read && root.isObject()) {
            success = root["success"].isBool() && root["success"].asBool();
            code = jsonText(root["code"]);
            message = jsonText(root["message"]);
        }
    }
    if (!success)
        logFailure(url, code, message);
}

} // namespace

struct RyRtcBizReporter::Channel
{
    explicit Channel(IHttpClient *httpClient)
        : client(httpClient)
    {
    }

    // Not freed with the struct: release() or settle() ends it through destroyHttpClient().
    IHttpClient *const client;
    std::mutex lock;
    int pending = 0;       // guarded by lock
    bool released = false; // guarded by lock
};

RyRtcBizReporter &RyRtcBizReporter::getInstance()
{
    static RyRtcBizReporter reporter;
    return reporter;
}

RyRtcBizReporter::~RyRtcBizReporter()
{
    release();
}

void RyRtcBizReporter::setContext(RyLiveBizContext context)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A channel still in place is reused. After a release a new one is made, even if the old one
    // is still waiting for its replies.
    if (!m_channel)
        m_channel = std::make_shared<Channel>(getHttpClient(8));
    m_context = std::move(context);
}

void RyRtcBizReporter::release()
{
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        channel.swap(m_channel);
    }
    // No new report can reach the client: sends take the lock and find no
    // channel.
    if (!channel)
        return;
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(channel->lock);
        // The flag is set and the count read under the lock that settle() uses to lower it, so
        // just one side ends the client. With two reports pending, idle is false here, the first
        // reply leaves 1, and the second reaches 0 and destroys the client.
        channel->released = true;
        idle = channel->pending == 0;
        // The reports under way end now, not at their read time-out; under
        // the lock, as the last of them ends the client.
        if (!idle)
            channel->client->cancelRequests();
    }
    // With nothing under way the workers end at once; otherwise the last
    // (cancelled) reply ends the client.
    if (idle)
        destroyHttpClient(channel->client);
}

void RyRtcBizReporter::settle(const std::shared_ptr<Channel> &channel)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(channel->lock);
        last = --channel->pending == 0 && channel->released;
    }
    // From the client's own completion: the library frees it once this
    // reply has returned.
    if (last)
        destroyHttpClient(channel->client);
}

void RyRtcBizReporter::setApiBase(const std::string &base)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_apiBase = base;
}

void RyRtcBizReporter::synMediaStatus(bool muted, int kind)
{
    // Held until the request is handed over, so release() cannot end the client between the check
    // and the send.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_channel)
        return;
    const RyLiveBizContext &c = m_context;
    auto enc = [](const std::string &value) { return UtilsString::UrlEncoder(value); };
    std::string query = "?appId=" + enc(c.appId) + "&requestId=" + UtilsId::requestId()
                        + "&parentRoomId=" + enc(c.parentRoomId) + "&roomId=" + enc(c.roomId)
                        + "&userId=" + enc(c.userId) + "&token=" + enc(c.token);
    // Any kind other than kVideo is reported as audio. A muted camera adds "&videoStatus=2".
    query += kind == kVideo ? "&videoStatus=" : "&audioStatus=";
    query += muted ? "2" : "1";
    HttpRequest request;
    if (m_apiBase.empty())
        request.setUrl(std::string(kPath) + query, false);
    else
        request.setUrl(m_apiBase + kPath + query, true);
    request.setRequestType(HTTP_GET);
    const std::string url = request.getUrl();
    std::shared_ptr<Channel> channel = m_channel;
    {
        std::lock_guard<std::mutex> pending(channel->lock);
        // Counted before the send, since a reply that came first would make settle() lower a count
        // not yet raised.
        ++channel->pending;
    }
    // The callback holds its own share of the channel and its own copy of the URL, and never
    // touches the reporter, so it stays valid after a release.
    channel->client->asyncRequest(request, [channel, url](HttpResponse response) {
        bool current = false;
        {
            std::lock_guard<std::mutex> lock(channel->lock);
            current = !channel->released;
        }
        // A reply after the release belongs to nobody.
        if (current)
            onReply(url, std::move(response));
        // Has to run for dropped replies too, or a released client would never be ended; it comes
        // last because it may destroy that client.
        settle(channel);
    });
}

} // namespace RYL
