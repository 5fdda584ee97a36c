#pragma once

#include <cstdint>
#include <vector>

namespace RYL {

class IRySignalManager;
class IRySignalMessageHandler;

// Registers a handler for its message types with the signal manager, once
// per type: its earlier entries are removed first, so that a repeated
// registration never delivers a message twice, and a registration after the
// signal manager's release (which empties its lists) delivers again.
void registerMessageTypes(IRySignalManager *manager, IRySignalMessageHandler *handler,
                          const std::vector<int32_t> &types);

} // namespace RYL
