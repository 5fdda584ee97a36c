/*
 * Builds and takes apart signalling texts made of a type, a bar and an envelope. Decoding splits
 * the text, resets the record, sets its type and hands the rest to the envelope reader, which does
 * not touch the type. The receive time is read separately, from an envelope already parsed.
 */
#include "rymanager/SignalWireText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace RYL {

namespace {

const size_t kFirstBarIndex = 6;

// The number the text begins with; `read` tells whether it begins with one.
int32_t leadingInteger(const std::string &text, bool &read)
{
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Without digits strtoll leaves end at the start of the text.
    read = end != text.c_str();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

std::string composeSignalText(const RySignalMessage &message)
{
    return std::to_string(message.type) + "|" + writeSignalEnvelope(&message);
}

SignalWireParts splitSignalText(const std::string &text)
{
    SignalWireParts parts;
    parts.type = leadingInteger(text, parts.typeRead);
    // "100001|{}" has its bar at index 6 and gives the envelope "{}"; "12|{}" is too short and is
    // kept whole as the envelope.
    const size_t bar = text.size() > kFirstBarIndex ? text.find('|', kFirstBarIndex) : std::string::npos;
    parts.envelope = bar == std::string::npos ? text : text.substr(bar + 1);
    return parts;
}

SignalEnvelopeRead decodeSignalText(const std::string &text, RySignalMessage *message, std::string *wrongMember)
{
    if (!message)
        return SignalEnvelopeRead::NoEnvelope;
    SignalWireParts parts = splitSignalText(text);
    *message = RySignalMessage();
    // Set before the envelope is read, so the type stays in the record even when that fails.
    message->type = parts.type;
    return parseSignalMessage(parts.envelope.data(), parts.envelope.size(), message, wrongMember);
}

int64_t readSignalReceiveTime(const Json::Value &envelope, int64_t now)
{
    if (!envelope.isObject())
        return now;
    static const char key[] = "receiveTime";
    const Json::Value *value = envelope.find(key, key + std::strlen(key));
    if (!value || value->isNull())
        return now;
    int64_t time = -1;
    if (value->isInt64()) {
        time = value->asInt64();
    } else if (value->isString()) {
        const char *text = value->asCString();
        char *end = nullptr;
        // strtoll sets errno only on failure, so an older ERANGE would otherwise spoil a good
        // value.
        errno = 0;
        const long long parsed = std::strtoll(text, &end, 10);
        if (end != text && errno != ERANGE)
            time = parsed;
    }
    // The initial -1 marks a value that could not be read and falls back to now, as a negative
    // time does.
    return time >= 0 ? time : now;
}

} // namespace RYL
