#pragma once

// What the shutdown step needs to know of how the run ended: set by the
// kick-off handling (and the render switch) before they quit, read when
// the client tells the eye-protection tool that it exits.
class KWOShutdownState
{
public:
    static bool kickOffExit();
    static void setKickOffExit(bool kickedOff);
};
