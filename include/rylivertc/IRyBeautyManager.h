#pragma once

#include "rylivertc/RyBeautyEffectOptions.h"
#include "rylivertc/RyLiveRtcExport.h"

namespace RYL {

// Beauty effects and the green-screen background, applied by the virtual
// camera's companion program, which the manager starts, watches and ends.
class RYLIVERTC_API IRyBeautyManager
{
public:
    virtual ~IRyBeautyManager() = default;
    // Sent only while beauty is on.
    virtual void setBeautyEffectOptions(RyBeautyEffectOptions options) = 0;
    virtual void setStickersEffect(int sticker) = 0;
    // On: starts and connects the companion (true when connected). Off:
    // resets the green screen, ends the package's programs; always true.
    virtual bool enableBeautyEffect(bool enabled) = 0;
    // True when the virtual camera is installed.
    virtual bool checkVirtualCamera() = 0;
    // Whether a companion that went silent is started again (on at first).
    virtual void setAutoRestart(bool autoRestart) = 0;
    // Stores the green-screen choice (starting the companion when it is
    // switched on while beauty is off) and sends it; always true.
    virtual bool enableScreenGreenEffect(bool enabled) = 0;
    virtual void sendScreenGreenCommand() = 0;
};

} // namespace RYL
