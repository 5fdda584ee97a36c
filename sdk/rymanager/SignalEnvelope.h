#pragma once

#include "rymanager/RySignalMessage.h"

#include <cstddef>
#include <string>

namespace Json {
class Value;
}

namespace RYL {

// Outcome of reading an envelope into a record.
enum class SignalEnvelopeRead {
    // The envelope was a JSON object and its members were read.
    Read,
    // No text or no record, a text that is not JSON, or JSON that is not an
    // object: the record is left as it was and the message stays usable.
    NoEnvelope,
    // A member of the wrong JSON type: the record is left as it was and the
    // message must be dropped.
    Malformed
};

// The envelope text of a record: compact, members in ascending byte order
// of their keys, characters outside ASCII as raw UTF-8. "{}" for no record.
std::string writeSignalEnvelope(const RySignalMessage *message);

// Fills a record from the members present in an envelope text; absent or
// null members leave their fields as they were. The top-level
// "sessionContext" is read (not the one inside "target"). When Malformed,
// `wrongMember` (if given) names the top-level member of the wrong type.
SignalEnvelopeRead parseSignalMessage(const char *text, RySignalMessage *message);
SignalEnvelopeRead parseSignalMessage(const char *text, size_t length, RySignalMessage *message,
                                      std::string *wrongMember = nullptr);
SignalEnvelopeRead parseSignalMessage(const std::string &text, RySignalMessage *message);
// The same from an envelope already parsed (NoEnvelope for one that is no
// object), for a reader that needs other members of it too.
SignalEnvelopeRead readSignalEnvelope(const Json::Value &root, RySignalMessage *message,
                                      std::string *wrongMember = nullptr);

} // namespace RYL
