#pragma once

#include "rylivertc/RyScreenCaptureSourceListAgora.h"

#include "agora/AgoraEngine.h"
#include "rylivertc/IRyLiveEngineEventHandler.h"
#include "rylivertc/RyLiveRecords.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace RYL {

// The Agora engine's screen share: the window chosen, the capture settings,
// and the second channel that the share user joins while a capture runs.
// Its own calls take its mutex; the engine reaches it from the caller's
// thread.
class RyAgoraCaptureChannelImpl : public agora::rtc::IRtcEngineEventHandler
{
public:
    RyAgoraCaptureChannelImpl();
    ~RyAgoraCaptureChannelImpl() override;

    void init(IRyLiveEngineEventHandler *handler);
    void leave();
    // onError of the caller's handler, when one is set; no log record.
    void reportError(int code, const std::string &message);

    // The engine's screen-sharing operations.
    IRyScreenCaptureSourceList *getScreenCaptureSources();
    void selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &rect,
                                   RyScreenCaptureProperty property);
    // With the context's engine object: starts the capture, then joins the
    // share channel of `share`.
    void startScreenCapture(agora::rtc::IRtcEngine *engine, HWND window, const RyLiveCaptureChannelContext &share);
    void stopScreenCapture();
    void setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config);
    // Leaves, forgets the engine object and the handler, clears the flags.
    void release();

    void onWarning(int code, const char *message) override;
    void onError(int code, const char *message) override;

    // What is set now, for those who check it.
    agora::rtc::Region captureRegion() const;
    agora::rtc::CaptureSettings captureParams() const;
    HWND sourceId() const;
    bool capturing() const;
    RyLiveCaptureChannelContext context() const;

private:
    // Failures found under the mutex, told to the handler once it is let go
    // (so that a handler may call back into the engine).
    using Failures = std::vector<std::pair<int, std::string>>;
    void join(const RyLiveCaptureChannelContext &share, Failures &failures);
    void leaveLocked(Failures &failures);
    void startCaptureLocked(HWND window, Failures &failures);
    void report(const Failures &failures);

    mutable std::mutex m_mutex;
    agora::rtc::IRtcEngine *m_engine = nullptr;
    std::atomic<IRyLiveEngineEventHandler *> m_handler{nullptr};
    RyLiveCaptureChannelContext m_context;
    RyLiveVideoEncoderConfig m_subVideoParam;
    std::unique_ptr<RyScreenCaptureSourceListAgora> m_sourceList;
    HWND m_sourceId = nullptr;
    agora::rtc::Region m_captureRegion;
    bool m_captureMouse = false;
    bool m_highlight = false;
    agora::rtc::CaptureSettings m_captureParams;
    int m_joined = 0;
    bool m_capturing = false;
};

} // namespace RYL
