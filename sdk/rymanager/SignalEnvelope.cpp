/*
 * Converts between a message record and its JSON envelope with jsoncpp. Writing builds a tree of
 * user, target, code and body and prints it. The parse overloads all lead to readSignalEnvelope,
 * which fills a copy of the record through small typed readers and moves it back only when each
 * member it looks at has an accepted type. Fields without a member keep the caller's values, so
 * the record passed in also supplies the defaults.
 */
#include "rymanager/SignalEnvelope.h"

#include "rymanager/RyManagerHelpers.h"

#include <json/json.h>

#include <cstring>
#include <limits>
#include <memory>

namespace RYL {

namespace {

Json::StreamWriterBuilder compactWriter()
{
    Json::StreamWriterBuilder builder;
    // With an empty indentation jsoncpp writes no line breaks and no spaces around the colons.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["commentStyle"] = "None";
    return builder;
}

// A number member for a 32-bit field; false for any other JSON type or a
// value outside the 32-bit range (a fraction is cut off).
bool readInt(const Json::Value &value, int32_t *out)
{
    // jsoncpp counts a real without a fraction as an int when it fits, so 3.0 is taken here.
    if (value.isInt()) {
        *out = value.asInt();
        return true;
    }
    // Reals with a fraction arrive here and are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.type() == Json::realValue) {
        const double d = value.asDouble();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined; 2147483647.5 is refused.
        if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) {
            *out = static_cast<int32_t>(d);
            return true;
        }
    }
    return false;
}

bool readString(const Json::Value &value, std::string *out)
{
    if (!value.isString())
        return false;
    *out = value.asString();
    return true;
}

// Group ids may come as numbers or booleans; they are kept as their text.
bool readIdText(const Json::Value &value, std::string *out)
{
    // A number 12 is kept as "12" and a boolean as "true" or "false"; null, arrays and objects are
    // refused.
    if (value.isString() || value.isNumeric() || value.isBool()) {
        *out = value.asString();
        return true;
    }
    return false;
}

// The member of an object, or null when it is absent.
const Json::Value &member(const Json::Value &object, const char *key)
{
    // Static because a reference to it is returned. Callers check for an object first, since find
    // raises an error on a value that is neither an object nor null.
    static const Json::Value absent;
    const Json::Value *found = object.find(key, key + std::strlen(key));
    return found ? *found : absent;
}

// Accepts a missing user. Fields read before a wrong member is met are already written, which does
// no harm because the record is the caller's working copy.
bool readUser(const Json::Value &user, RySignalMessage &record)
{
    if (user.isNull())
        return true;
    if (!user.isObject())
        return false;
    const Json::Value &id = member(user, "id");
    const Json::Value &name = member(user, "name");
    const Json::Value &role = member(user, "role");
    return (id.isNull() || readString(id, &record.userId)) && (name.isNull() || readString(name, &record.userName))
           && (role.isNull() || readInt(role, &record.role));
}

// Reads the addressing members, each of them optional, and stops at the first of a wrong type.
// Like readUser it may leave the record half filled on failure.
bool readTarget(const Json::Value &target, RySignalMessage &record)
{
    if (target.isNull())
        return true;
    if (!target.isObject())
        return false;
    struct IntMember
    {
        const char *key;
        int32_t *field;
    };
    // Pairs each key with the field it fills, so that one loop applies the same type check to all
    // the numbers.
    const IntMember numbers[] = {{"scope", &record.scope},
                                 {"msgScope", &record.msgScope},
                                 {"parentRoomId", &record.parentRoomId},
                                 {"roomId", &record.roomId}};
    for (const auto &number : numbers) {
        const Json::Value &value = member(target, number.key);
        if (!value.isNull() && !readInt(value, number.field))
            return false;
    }
    const Json::Value &groupId = member(target, "groupId");
    if (!groupId.isNull() && !readIdText(groupId, &record.groupId))
        return false;
    const Json::Value &subGroupId = member(target, "subGroupId");
    if (!subGroupId.isNull() && !readIdText(subGroupId, &record.subGroupId))
        return false;
    const Json::Value &users = member(target, "user");
    if (users.isNull())
        return true;
    if (!users.isArray())
        return false;
    for (const auto &user : users) {
        if (!user.isString())
            return false;
        // Ids are appended to those the record already holds: a record with "a" that reads ["b"]
        // ends with both.
        record.targetUsers.push_back(user.asString());
    }
    return true;
}

} // namespace

std::string writeSignalEnvelope(const RySignalMessage *message)
{
    if (!message)
        return "{}";
    Json::Value root(Json::objectValue);
    // operator[] creates the member and returns a reference into the tree, which the following
    // lines fill in place.
    Json::Value &user = root["user"];
    user["id"] = message->userId;
    user["name"] = message->userName;
    user["role"] = message->role;
    Json::Value &target = root["target"];
    target["scope"] = message->scope;
    target["msgScope"] = message->msgScope;
    target["parentRoomId"] = message->parentRoomId;
    target["roomId"] = message->roomId;
    // Empty ids, an empty context and an empty user list are left out, while code and body are
    // written even when empty.
    if (!message->groupId.empty())
        target["groupId"] = message->groupId;
    if (!message->subGroupId.empty())
        target["subGroupId"] = message->subGroupId;
    if (!message->sessionContext.empty())
        target["sessionContext"] = message->sessionContext;
    if (!message->targetUsers.empty()) {
        // The new member starts as null and is made an array before the ids are appended.
        Json::Value &users = target["user"];
        users = Json::Value(Json::arrayValue);
        for (const auto &id : message->targetUsers)
            users.append(id);
    }
    root["code"] = message->code;
    root["body"] = message->body;
    // Objects keep their members in byte order of the keys, which is the
    // order the envelope is written in.
    static const Json::StreamWriterBuilder builder = compactWriter();
    // The shared builder is only read here; writeString creates a new writer for each call.
    return Json::writeString(builder, root);
}

SignalEnvelopeRead parseSignalMessage(const char *text, size_t length, RySignalMessage *message,
                                      std::string *wrongMember)
{
    if (!text || !message)
        return SignalEnvelopeRead::NoEnvelope;
    Json::Value root;
    // A text that does not parse returns before the record is touched.
    if (!parseJsonText(text, text + length, root))
        return SignalEnvelopeRead::NoEnvelope;
    return readSignalEnvelope(root, message, wrongMember);
}

SignalEnvelopeRead readSignalEnvelope(const Json::Value &root, RySignalMessage *message, std::string *wrongMember)
{
    if (!message || !root.isObject())
        return SignalEnvelopeRead::NoEnvelope;

    // Read into a copy so that a malformed envelope changes nothing.
    RySignalMessage record = *message;
    // Null and absent are accepted alike and leave the field alone; any other type than a string
    // fails.
    auto optionalText = [&root](const char *key, std::string *field) {
        const Json::Value &value = member(root, key);
        return value.isNull() || readString(value, field);
    };
    // The readers run while this chain is evaluated, and it stops at the first failure:
    // {"code":1,"body":2} names "code".
    const char *wrong = !readUser(member(root, "user"), record)                   ? "user"
                        : !readTarget(member(root, "target"), record)             ? "target"
                        : !optionalText("code", &record.code)                     ? "code"
                        : !optionalText("body", &record.body)                     ? "body"
                        : !optionalText("sessionContext", &record.sessionContext) ? "sessionContext"
                                                                                  : nullptr;
    if (wrong) {
        if (wrongMember)
            *wrongMember = wrong;
        return SignalEnvelopeRead::Malformed;
    }
    *message = std::move(record);
    return SignalEnvelopeRead::Read;
}

SignalEnvelopeRead parseSignalMessage(const char *text, RySignalMessage *message)
{
    // A null text gets length 0 here and is turned down by the overload called, as strlen must not
    // see it.
    return parseSignalMessage(text, text ? std::strlen(text) : 0, message);
}

SignalEnvelopeRead parseSignalMessage(const std::string &text, RySignalMessage *message)
{
    // The size is passed on, so a zero byte inside the string does not shorten the text.
    return parseSignalMessage(text.data(), text.size(), message);
}

} // namespace RYL
