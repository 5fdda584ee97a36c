#pragma once

#include "rymanager/RySignalMessage.h"

#include <string>

namespace RYL {

// One chat line: the signalling message that carries it (type 2020201) and
// its text. Handed over by pointer; valid only for the call.
struct RyIMMessage
{
    RySignalMessage *message = nullptr;
    std::string text;
};

} // namespace RYL
