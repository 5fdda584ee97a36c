// Test control of the SDK layer (see nemo/NemoSimControl.h).

#include "nemo/NemoSdkImpl.h"

namespace nemosim {

// Every function here forwards to the one NemoSdkImpl instance, so a setting made here holds for
// the whole process.
void setReadiness(Readiness readiness)
{
    NemoSdkImpl::instance().setReadiness(readiness);
}

void sendReady(bool ready)
{
    NemoSdkImpl::instance().sendReady(ready);
}

void sendLoginState(int state)
{
    NemoSdkImpl::instance().sendLoginState(state);
}

void sendLoginError(int code)
{
    NemoSdkImpl::instance().sendLoginError(code);
}

void holdNotices(bool hold)
{
    NemoSdkImpl::instance().holdNotices(hold);
}

// The flag is atomic, so it can change while notices are running.
void dropCallEnds(bool drop)
{
    NemoSdkImpl::instance().dropCallEnds(drop);
}

} // namespace nemosim
