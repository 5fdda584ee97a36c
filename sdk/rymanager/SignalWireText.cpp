#include "SignalWireText.h"

#include <cstdlib>
#include <limits>

namespace RYL {

namespace {

const size_t kFirstBarIndex = 6;

int32_t leadingInteger(const std::string &text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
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
    parts.type = leadingInteger(text);
    const size_t bar = text.size() > kFirstBarIndex ? text.find('|', kFirstBarIndex) : std::string::npos;
    parts.envelope = bar == std::string::npos ? text : text.substr(bar + 1);
    return parts;
}

SignalEnvelopeRead decodeSignalText(const std::string &text, RySignalMessage *message)
{
    if (!message)
        return SignalEnvelopeRead::NoEnvelope;
    SignalWireParts parts = splitSignalText(text);
    *message = RySignalMessage();
    message->type = parts.type;
    return parseSignalMessage(parts.envelope, message);
}

} // namespace RYL
