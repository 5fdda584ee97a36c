#pragma once

#include "RyLiveEngineUnbound.h"

namespace RYL {

// The Agora main engine; no Agora library is bound in the system, so
// `init` fails with -10100 (-10102 for an empty application id). Its
// screen-share channel starts with an empty capture-channel record and the
// capture settings 1920 x 1080, 5, 0, 1, 0.
class RyLiveEngineAgoraImpl : public RyLiveEngineUnbound
{
public:
    RyLiveEngineAgoraImpl()
        : RyLiveEngineUnbound("ARTC", true, -10100)
    {
        setInitialState(2, 1);
    }

    const RyLiveCaptureChannelContext &captureChannel() const { return m_captureChannel; }
    int captureWidth() const { return m_captureWidth; }
    int captureHeight() const { return m_captureHeight; }

private:
    RyLiveCaptureChannelContext m_captureChannel;
    int m_captureWidth = 1920;
    int m_captureHeight = 1080;
    int m_captureFrameRate = 5;
    int m_captureBitrate = 0;
    int m_captureContentHint = 1;
    int m_captureMode = 0;
};

} // namespace RYL
