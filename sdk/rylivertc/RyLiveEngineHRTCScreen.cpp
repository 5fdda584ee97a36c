// Screen and window sharing of the HRTC engine, as its auxiliary stream.

#include "rylivertc/RyLiveEngineHRTCImpl.h"

#include "platform/KWOWindowSystem.h"
#include "rylivertc/RyEngineLog.h"
#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include <algorithm>
#include <cstring>

namespace RYL {

// Both sizes are ignored. The engine owns the returned list and refills the same object on each
// call, so a caller must not delete it or expect old entries to survive the next call.
IRyScreenCaptureSourceList *RyLiveEngineHRTCImpl::getScreenCaptureSources(const SIZE &, const SIZE &)
{
    W(record("getScreenCaptureSources"));
    std::map<int, RyScreenCaptureSourceInfo> sources;
    int count = 0;
    if (auto *vendor = m_hwEngine.load()) {
        if (auto *enumerator = vendor->getScreenSourceEnumerator(0)) {
            // A negative count is taken as 0, which skips the loop and yields an empty list.
            count = std::max(0, enumerator->getCount());
            for (int i = 0; i < count; ++i) {
                huawei::rtc::HRTCScreenSource source{};
                enumerator->getSource(i, &source);
                RyScreenCaptureSourceInfo info;
                // Type 1 is a screen and 0 a window; selectScreenCaptureTarget maps them back the
                // same way.
                info.type = source.isWindow == 0 ? 1 : 0;
                // The SDK's integer id travels inside an HWND, and selectScreenCaptureTarget
                // narrows it back to 32 bits.
                info.sourceId = reinterpret_cast<HWND>(static_cast<intptr_t>(source.sourceId));
                // The bounded length also copes with a name that fills the whole array without a
                // terminator.
                info.sourceName.assign(source.name, strnlen(source.name, sizeof source.name));
                sources[i] = info;
            }
        }
    }
    // This is the list's own release, not that of the unique_ptr, so the object lives on.
    m_sourceList->release();
    m_sourceList->assign(count, std::move(sources));
    return m_sourceList.get();
}

void RyLiveEngineHRTCImpl::selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &rect,
                                                     RyScreenCaptureProperty property)
{
    RyLogParams r = record("selectScreenCaptureTarget");
    r.add("sourceid", source.sourceId != nullptr).add("type", source.type);
    r.add("left", static_cast<int>(rect.left)).add("top", static_cast<int>(rect.top));
    r.add("right", static_cast<int>(rect.right)).add("buttom", static_cast<int>(rect.bottom));
    W(r);
    huawei::rtc::HRTCScreenSource vendorSource;
    std::memset(&vendorSource, 0, sizeof vendorSource);
    vendorSource.sourceId = static_cast<int32_t>(reinterpret_cast<intptr_t>(source.sourceId));
    // One byte is held back, so a long name is cut and the zeroed buffer still ends it.
    const size_t n = std::min(source.sourceName.size(), sizeof vendorSource.name - 1);
    std::memcpy(vendorSource.name, source.sourceName.data(), n);
    vendorSource.isWindow = source.type != 1 ? 1 : 0;
    huawei::rtc::HRTCScreenShareParam param;
    // Only the low byte of captureMouse counts, and the flag is inverted: 1 gives 0, while 0 or
    // 0x100 gives 1.
    param.flag = (property.captureMouse & 0xff) ? 0 : 1;
    if (source.type != 1) {
        int wl = 0, wt = 0, wr = 0, wb = 0;
        KWOWindowSystem().rect(source.sourceId, &wl, &wt, &wr, &wb);
        const long ww = wr - wl;
        const long wh = wb - wt;
        long left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
        // The rectangle is relative to the window. One that is empty, inverted or too large is
        // replaced by the whole window: a right edge of 900 in an 800x600 window gives 0, 0, 800,
        // 600.
        if (left < 0 || right < 0 || right <= left || bottom <= top || right > ww || bottom > wh) {
            left = 0, top = 0, right = ww, bottom = wh;
        }
        param.left = static_cast<int32_t>(left);
        param.top = static_cast<int32_t>(top);
        // Width is rounded down to a multiple of 16 and height to one of 4, with the left and top
        // edges fixed. Edges 10 to 1000 span 990, cut to 976, so right becomes 986.
        param.right = static_cast<int32_t>(left + (right - left) / 16 * 16);
        param.bottom = static_cast<int32_t>(top + (bottom - top) / 4 * 4);
    }
    if (auto *vendor = m_hwEngine.load()) {
        vendor->setScreenShareFlag(true);
        vendor->selectScreenShareTarget(vendorSource, param);
    }
}

void RyLiveEngineHRTCImpl::startScreenCapture(HWND)
{
    // Read before the start request, so a confirmation that arrives before the wait begins still
    // counts as new. The window argument is unused; the target comes from
    // selectScreenCaptureTarget.
    const uint64_t seen = confirmations();
    if (auto *vendor = m_hwEngine.load())
        vendor->startScreenShare();
    waitConfirmation(seen);
    RyLogParams r = record("startScreenCapture");
    r.add("stage", "end");
    W(r);
}

void RyLiveEngineHRTCImpl::pauseScreenCapture()
{
    noteOnly("pauseScreenCapture", "stage", "not support");
}

void RyLiveEngineHRTCImpl::resumeScreenCapture()
{
    noteOnly("resumeScreenCapture", "stage", "not support");
}

// Unlike the start, this returns without waiting for the SDK's confirmation.
void RyLiveEngineHRTCImpl::stopScreenCapture()
{
    W(record("stopScreenCapture"));
    if (auto *vendor = m_hwEngine.load())
        vendor->stopScreenShare();
}

void RyLiveEngineHRTCImpl::setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config)
{
    auto *vendor = m_hwEngine.load();
    if (!vendor)
        return;
    // The shorter side decides: 1280x720 gives true, 1920x1080 gives false.
    m_subStreamBelow1080 = std::min(config.width, config.height) < 1080;
    vendor->setScreenShareFlag(m_subStreamBelow1080);
    huawei::rtc::HRTCScreenShareEncoderConfig c;
    c.frameRate = config.frameRate;
    c.width = config.width;
    c.height = config.height;
    c.bitrate = config.bitrate;
    vendor->setScreenShareEncoderConfig(c);
}

} // namespace RYL
