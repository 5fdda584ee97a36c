/*
 * Holds one atomic flag for the process, so threads may set and read it without a lock.
 */
#include "shell/KWOShutdownState.h"

#include <atomic>

namespace {
std::atomic<bool> g_kickOffExitFlag{false};
}

bool KWOShutdownState::kickOffExit()
{
    return g_kickOffExitFlag;
}

void KWOShutdownState::setKickOffExit(bool kickedOff)
{
    g_kickOffExitFlag = kickedOff;
}
