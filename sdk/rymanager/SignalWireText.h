#pragma once

#include "rymanager/SignalEnvelope.h"
#include "rymanager/RySignalMessage.h"

#include <json/value.h>

#include <cstdint>
#include <string>

namespace RYL {

// A received signalling text taken apart into its type and envelope.
struct SignalWireParts
{
    int32_t type = 0;
    // False when the text does not begin with a number: its type is none.
    bool typeRead = false;
    std::string envelope;
};

// The wire text of a record: the decimal type, "|", the envelope.
std::string composeSignalText(const RySignalMessage &message);

// Splits a received text. The bar is looked for only from index 6 on, and
// only in texts of at least 7 characters; the envelope is what follows it,
// or the whole text when there is no bar there. The type is read from the
// start of the text as the C library reads integers (0 without digits,
// and then not read; held to the 32-bit range).
SignalWireParts splitSignalText(const std::string &text);

// Splits a received text and reads its envelope into `message`, which is
// first reset to a new record of the text's type. Malformed means the
// message must be dropped; `wrongMember` (if given) then names the
// envelope's member of the wrong type.
SignalEnvelopeRead decodeSignalText(const std::string &text, RySignalMessage *message,
                                    std::string *wrongMember = nullptr);

// The envelope's "receiveTime" in milliseconds: a 64-bit integer, an
// integral number or a decimal text; anything else (missing, fractional,
// out of range, negative) gives `now`, the time of arrival.
int64_t readSignalReceiveTime(const Json::Value &envelope, int64_t now);

} // namespace RYL
