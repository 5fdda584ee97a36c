// Screen sharing, system sound and the watermark of the TRTC engine.

#include "rylivertc/RyLiveEngineTRTCImpl.h"

#include "rylivertc/RyTrtcInstance.h"
#include "rylivertc/RyTrtcResolutionTable.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"

namespace RYL {

namespace {

// Passes screen sharing, system sound and watermark requests on to TRTC. Each method asks for the
// cloud object anew and leaves the vendor call out when there is none, so callers get no failure
// from that. Two pieces of state link the calls: the source list, which getScreenCaptureSources
// refills and from which a caller can take the entry for selectScreenCaptureTarget, and
// m_shareParams, which setSubVideoEncoderParam stores and startScreenCapture reads. Image
// conversions copy the pointer and sizes, not the pixels.
RyImageBuffer imageOf(const trtc::TRTCImageBuffer &image)
{
    RyImageBuffer buffer;
    buffer.buffer = image.buffer;
    buffer.length = image.length;
    buffer.width = image.width;
    buffer.height = image.height;
    return buffer;
}

// The result borrows the caller's pixels. For a source taken from getScreenCaptureSources they
// belong to the vendor list, so it must be used before the next call there releases that list.
trtc::TRTCImageBuffer trtcImageOf(const RyImageBuffer &image)
{
    trtc::TRTCImageBuffer buffer;
    buffer.buffer = image.buffer;
    buffer.length = image.length;
    buffer.width = image.width;
    buffer.height = image.height;
    return buffer;
}

} // namespace

// The engine keeps ownership of the returned list: it is the same m_sources object refilled, so a
// new call replaces what an earlier caller still holds.
IRyScreenCaptureSourceList *RyLiveEngineTRTCImpl::getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize)
{
    W(record("getScreenCaptureSources"));
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    trtc::ITRTCScreenCaptureSourceList *list = cloud ? cloud->getScreenCaptureSources(thumbSize, iconSize) : nullptr;
    std::map<int, RyScreenCaptureSourceInfo> sources;
    // Without a cloud or a vendor list the count is 0, and the caller gets an emptied list.
    const int count = list ? static_cast<int>(list->getCount()) : 0;
    for (int i = 0; i < count; ++i) {
        const trtc::TRTCScreenCaptureSourceInfo info = list->getSourceInfo(static_cast<uint32_t>(i));
        RyScreenCaptureSourceInfo source;
        source.type = static_cast<int32_t>(info.type);
        source.sourceId = info.sourceId;
        // A std::string must not be built from a null pointer, so a source without a name gets an
        // empty one.
        source.sourceName = info.sourceName ? info.sourceName : "";
        source.thumbnail = imageOf(info.thumbBGRA);
        source.icon = imageOf(info.iconBGRA);
        sources[i] = source;
    }
    m_sources->assign(count, std::move(sources));
    // The thumbnails point into the newest vendor list; the one before it
    // is no longer referenced and is given back.
    if (m_trtcSources)
        m_trtcSources->release();
    // Stored even when null, so that the list just released is not released again by the next
    // call.
    m_trtcSources = list;
    return m_sources.get();
}

void RyLiveEngineTRTCImpl::selectScreenCaptureTarget(const RyScreenCaptureSourceInfo &source, const RECT &captureRect,
                                                     RyScreenCaptureProperty property)
{
    W(record("selectScreenCaptureTarget"));
    trtc::TRTCScreenCaptureSourceInfo info;
    info.type = static_cast<trtc::TRTCScreenCaptureSourceType>(source.type);
    info.sourceId = source.sourceId;
    // Borrowed from source, which outlives the vendor call below.
    info.sourceName = source.sourceName.c_str();
    info.thumbBGRA = trtcImageOf(source.thumbnail);
    info.iconBGRA = trtcImageOf(source.icon);
    trtc::TRTCScreenCaptureProperty p;
    // Only the low byte decides: 0x100 reads as off, 0x101 as on. The highlight flag follows the
    // same rule.
    p.enableCaptureMouse = (property.captureMouse & 0xff) != 0;
    p.enableHighLight = (property.highlightTarget & 0xff) != 0;
    // From here on the values are fixed by the engine; the caller's property has no say in them.
    p.enableHighPerformance = true;
    p.highLightColor = 0;
    p.highLightWidth = 0;
    p.enableCaptureChildWindow = false;
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->selectScreenCaptureTarget(info, captureRect, p);
}

void RyLiveEngineTRTCImpl::startScreenCapture(HWND window)
{
    RyLogParams r = record("startScreenCapture");
    R(r);
    trtc::ITRTCCloud *cloud = RyTrtcInstance::get();
    // A stored frame rate of 0 selects automatic mode: TRTC gets a null parameter pointer instead
    // of m_shareParams. Both paths send on the sub stream, which leaves the main stream to the
    // camera.
    if (m_shareParams.videoFps == 0) {
        r.add("mode", "auto_adjust");
        W(r);
        if (cloud)
            cloud->startScreenCapture(window, trtc::TRTCVideoStreamTypeSub, nullptr);
        return;
    }
    r.add("videoResolution", m_shareParams.videoResolution);
    W(r);
    if (cloud)
        cloud->startScreenCapture(window, trtc::TRTCVideoStreamTypeSub, &m_shareParams);
}

void RyLiveEngineTRTCImpl::pauseScreenCapture()
{
    W(record("pauseScreenCapture"));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->pauseScreenCapture();
}

void RyLiveEngineTRTCImpl::resumeScreenCapture()
{
    W(record("resumeScreenCapture"));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->resumeScreenCapture();
}

// m_shareParams is left as it is, so a later start uses the same encoder settings.
void RyLiveEngineTRTCImpl::stopScreenCapture()
{
    RyLogParams r = record("stopScreenCapture");
    W(r);
    R(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->stopScreenCapture();
}

void RyLiveEngineTRTCImpl::setSubVideoEncoderParam(const RyLiveVideoEncoderConfig &config)
{
    R(record("setSubVideoEncoderParam")
          .add("width", config.width)
          .add("height", config.height)
          .add("frameRate", config.frameRate)
          .add("bitrate", config.bitrate));
    const int id = RyTrtcResolutionTable::find(config);
    // An id of 0 means the table has no match. Then m_shareParams keeps its earlier value and the
    // handler hears -4001.
    if (id) {
        // Stored before the cloud is looked up, so the settings reach the next startScreenCapture
        // even if there is no cloud yet.
        m_shareParams = RyTrtcResolutionTable::encParam(config, id);
        if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
            cloud->setSubStreamEncoderParam(m_shareParams);
        return;
    }
    RyLogParams error = record("error");
    error.add("errCode", -4001).add("errMsg", "Video solution not supported").add("errType", "setSubVideoEncoderParam");
    W(error, 5);
    R(error, 5);
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-4001, "SetSubVideoEncoderParam .Video solution not supported.Check width and height");
}

// volume must not be negative: the cast to uint32_t would turn -1 into 4294967295.
void RyLiveEngineTRTCImpl::setSubVideoMixVolume(int volume)
{
    W(record("setSubVideoMixVolume").add("volume", static_cast<unsigned>(volume)));
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setSubStreamMixVolume(static_cast<uint32_t>(volume));
}

// path goes to TRTC unchanged, null included.
void RyLiveEngineTRTCImpl::startSystemAudioLoopback(const char *path)
{
    RyLogParams r = record("startSystemAudioLoopback");
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->startSystemAudioLoopback(path);
}

void RyLiveEngineTRTCImpl::stopSystemAudioLoopback()
{
    RyLogParams r = record("stopSystemAudioLoopback");
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->stopSystemAudioLoopback();
}

void RyLiveEngineTRTCImpl::setSystemAudioLoopbackVolume(int volume)
{
    RyLogParams r = record("setSystemAudioLoopbackVolume");
    r.add("volume", static_cast<unsigned>(volume));
    R(r);
    W(r);
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setSystemAudioLoopbackVolume(static_cast<uint32_t>(volume));
}

void RyLiveEngineTRTCImpl::setWaterMark(const RyLiveWaterMark &mark)
{
    RyLogParams r = record("setWaterMark");
    W(r);
    // The image is given as a file path, so the two zeros for source width and height carry no
    // information; TRTC uses them for raw pixel data.
    if (trtc::ITRTCCloud *cloud = RyTrtcInstance::get())
        cloud->setWaterMark(static_cast<trtc::TRTCVideoStreamType>(mark.streamType), mark.imagePath.c_str(),
                            trtc::TRTCWaterMarkSrcTypeFile, 0, 0, mark.xOffset, mark.yOffset, mark.widthRatio);
    // Marks the end of this method, reached with or without a cloud; it does not confirm a
    // watermark.
    r.add("stage", "end");
    W(r);
}

} // namespace RYL
