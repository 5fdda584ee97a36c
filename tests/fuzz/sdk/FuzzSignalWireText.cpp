// The signalling wire text as the signal manager takes a received message
// apart: the transceiver hands the payload on up to its first NUL byte; the
// manager splits it into type and envelope, reads the envelope's receive
// time and then decodes the whole text into a record. A record read is
// written back as the text we send, which must decode again (for types
// long enough to be sent at all).
#include "rymanager/RyManagerHelpers.h"
#include "rymanager/SignalEnvelope.h"
#include "rymanager/SignalWireText.h"

#include "rymanager/RySignalMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const std::string payload(text, strnlen(text, size));

    const RYL::SignalWireParts parts = RYL::splitSignalText(payload);
    const int64_t arrival = 1765566000000;
    const int64_t receiveTime = RYL::readSignalReceiveTime(RYL::parseJson(parts.envelope), arrival);
    if (receiveTime < 0)
        std::abort(); // a receive time is never negative
    RySignalMessage message;
    if (RYL::decodeSignalText(payload, &message) != RYL::SignalEnvelopeRead::Read)
        return 0;
    if (message.type != parts.type)
        std::abort();
    // The bar is looked for from index 6 on: only types of six characters
    // or more (all real ones) can travel.
    if (std::to_string(message.type).size() < 6)
        return 0;
    RySignalMessage again;
    if (RYL::decodeSignalText(RYL::composeSignalText(message), &again) != RYL::SignalEnvelopeRead::Read)
        std::abort(); // a text we send must be one we can read
    return 0;
}
