/*
 * Writes the room's outgoing messages and recognises incoming chat lines. classroomMessage() and
 * chatLine() turn their payload into text first and hand it to envelope(), which stores it as a
 * JSON string; the body is therefore JSON within JSON, and readChat() parses twice. The only
 * member that changes after construction is the last time stamp, an atomic, so that codes stay
 * unique when several threads build messages.
 */
#include "demo-teacher/SignalText.h"

#include <json/json.h>

#include <chrono>
#include <memory>

namespace demoteacher {

namespace {

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool parseBounded(const std::string &text, Json::Value &out)
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 32;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string error;
    return reader->parse(text.data(), text.data() + text.size(), &out, &error);
}

std::string member(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return std::string();
    const Json::Value &value = object[key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

SignalText::SignalText(std::string teacherId, std::string teacherName, int teacherRole, int roomId, int parentRoomId)
    : m_teacherId(std::move(teacherId))
    , m_teacherName(std::move(teacherName))
    , m_teacherRole(teacherRole)
    , m_roomId(roomId)
    , m_parentRoomId(parentRoomId)
{
}

// The code goes out twice: as the type before the bar and inside the payload.
std::string SignalText::classroomMessage(int code, const Json::Value &data)
{
    Json::Value payload(Json::objectValue);
    payload["code"] = code;
    payload["data"] = data;
    return envelope(code, compact(payload));
}

std::string SignalText::chatLine(const std::string &text)
{
    Json::Value payload(Json::objectValue);
    payload["text"] = text;
    return envelope(kChatType, compact(payload));
}

bool SignalText::readChat(const std::string &text, HeardChat *out) const
{
    if (text.size() > kMaxHeardBytes)
        return false;
    // The bar may stand at index 1 to 10, as at 7 in "2020201|{..}". At most ten characters,
    // checked to be digits first, keep std::stoll from throwing or overflowing.
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar == 0 || bar > 10)
        return false;
    const std::string type = text.substr(0, bar);
    if (type.find_first_not_of("0123456789") != std::string::npos || std::stoll(type) != kChatType)
        return false;
    Json::Value root;
    if (!parseBounded(text.substr(bar + 1), root) || !root.isObject())
        return false;
    const Json::Value &user = root["user"];
    HeardChat chat;
    chat.userId = member(user, "id");
    chat.userName = member(user, "name");
    if (user.isObject() && user["role"].isInt())
        chat.role = user["role"].asInt();
    // A line without a usable sender id is refused like the teacher's own, so a true result always
    // carries a user id.
    if (chat.userId.empty() || chat.userId == m_teacherId)
        return false;
    // A missing or malformed body does not refuse the line; textLength then stays 0. The length
    // counts bytes, not letters.
    Json::Value body;
    if (parseBounded(member(root, "body"), body))
        chat.textLength = member(body, "text").size();
    *out = std::move(chat);
    return true;
}

std::string SignalText::envelope(int type, const std::string &body)
{
    Json::Value root(Json::objectValue);
    root["body"] = body;
    root["code"] = nextCode();
    Json::Value &target = root["target"];
    target["msgScope"] = 3;
    target["parentRoomId"] = m_parentRoomId;
    target["roomId"] = m_roomId;
    target["scope"] = 0;
    Json::Value &user = root["user"];
    user["id"] = m_teacherId;
    user["name"] = m_teacherName;
    user["role"] = m_teacherRole;
    return std::to_string(type) + "|" + compact(root);
}

std::string SignalText::nextCode()
{
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    int64_t last = m_lastMillis.load();
    int64_t next;
    do {
        // With last at 1000, a call at 1000 gives 1001, and so does one after the clock was set
        // back to 900. If another thread stores first, the exchange reloads last and the value is
        // worked out again.
        next = now > last ? now : last + 1;
    } while (!m_lastMillis.compare_exchange_weak(last, next));
    return m_teacherId + "_" + std::to_string(next);
}

} // namespace demoteacher
