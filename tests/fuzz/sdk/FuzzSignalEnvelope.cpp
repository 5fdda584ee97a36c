// The signalling envelope: any bytes read into a record that already holds
// values (as a record of the message's type does). What was read is written
// again as the envelope we send, and that text must read back.
#include "rymanager/SignalEnvelope.h"

#include "rymanager/RySignalMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RySignalMessage record;
    record.type = 2020201;
    record.code = "u1_1765566000000";
    record.targetUsers = {"u2"};
    const auto read = RYL::parseSignalMessage(reinterpret_cast<const char *>(data), size, &record);
    if (read != RYL::SignalEnvelopeRead::Read)
        return 0;
    const std::string written = RYL::writeSignalEnvelope(&record);
    RySignalMessage again;
    if (RYL::parseSignalMessage(written, &again) != RYL::SignalEnvelopeRead::Read)
        std::abort(); // an envelope we write must be one we can read
    return 0;
}
