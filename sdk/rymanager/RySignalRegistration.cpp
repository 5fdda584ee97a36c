/*
 * Moves one handler into a signal manager's lists in two passes over the types, all removals
 * before the first addition.
 */
#include "rymanager/RySignalRegistration.h"

#include "rymanager/IRySignalManager.h"

namespace RYL {

void registerMessageTypes(IRySignalManager *manager, IRySignalMessageHandler *handler,
                          const std::vector<int32_t> &types)
{
    if (!manager || !handler)
        return;
    for (int32_t type : types)
        manager->unregisterMessageHandler(type, handler);
    for (int32_t type : types)
        manager->registerMessageHandler(type, handler);
}

} // namespace RYL
