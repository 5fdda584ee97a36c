// Devices of the TRTC layer: lists, current devices and volumes (shared by
// every cloud of the process) and the three device tests.

#include "trtc/TRTCCloudImpl.h"

#include "trtc/TRTCDeviceList.h"
#include "trtc/TRTCDeviceRecord.h"

#include "rtcsim/RtcSimControl.h"

#include <algorithm>

#include <unistd.h>

using namespace trtc;

namespace trtcsim {

namespace {

// Level of the simulated test tone before the device volume applies.
constexpr uint32_t kToneLevel = 60;
// Time between two level reports of the speaker test; the microphone test takes its interval from
// the caller.
constexpr uint32_t kSpeakerTestIntervalMs = 300;

// What a and b hold depends on the kind: an error has its code in a, a ready event the device
// type, and a test volume the type in a and the level in b. TRTCCloudImpl::dispatch reads them the
// same way.
rtcsim::Event deviceEvent(rtcsim::EventKind kind, int a, int b = 0, const char *message = "")
{
    rtcsim::Event event;
    event.kind = kind;
    event.a = a;
    event.b = b;
    event.text = message;
    return event;
}

// The listed device of a kind with the id ("" fields when none).
rtcsim::Device listed(int kind, const std::string &id)
{
    // An empty id never matches, so "no current device" ends in the empty record even if a listed
    // device had no id.
    for (const rtcsim::Device &device : rtcsim::control::devices(kind))
        if (!id.empty() && device.id == id)
            return device;
    return rtcsim::Device();
}

bool hasCurrent(int kind)
{
    return !rtcsim::control::currentDevice(kind).empty();
}

int volumeOf(int kind)
{
    // Multiplies before dividing to keep whole-number precision: a device volume of 50 gives 60 *
    // 50 / 100 = 30.
    return static_cast<int>(kToneLevel) * rtcsim::control::deviceVolume(kind) / 100;
}

} // namespace

// The collection is built from the devices listed at the time of the call. It is a new object
// handed to the caller; the cloud keeps no pointer to it. The call name is passed in so that the
// journal shows the public method.
ITRTCDeviceCollection *TRTCCloudImpl::deviceList(int kind, const char *call)
{
    journal(call);
    return new TRTCDeviceList(rtcsim::control::devices(kind));
}

ITRTCDeviceInfo *TRTCCloudImpl::currentDevice(int kind)
{
    // A record is returned even when no device is current; its fields are then empty, so callers
    // have to look at the id rather than test for null.
    return new TRTCDeviceRecord(listed(kind, rtcsim::control::currentDevice(kind)));
}

// Shared by cameras, microphones and speakers. The journal line is written before the change, so
// it also records ids that turn out not to be listed.
void TRTCCloudImpl::setCurrentDevice(int kind, const char *id, const char *call)
{
    journal(std::string(call) + " id=" + text(id));
    // An id that is not listed leaves the current device as it is.
    rtcsim::control::setCurrentDevice(kind, text(id));
}

ITRTCDeviceCollection *TRTCCloudImpl::getCameraDevicesList()
{
    return deviceList(TRTCDeviceTypeCamera, "getCameraDevicesList");
}

void TRTCCloudImpl::setCurrentCameraDevice(const char *deviceId)
{
    setCurrentDevice(TRTCDeviceTypeCamera, deviceId, "setCurrentCameraDevice");
}

ITRTCDeviceInfo *TRTCCloudImpl::getCurrentCameraDevice()
{
    return currentDevice(TRTCDeviceTypeCamera);
}

ITRTCDeviceCollection *TRTCCloudImpl::getMicDevicesList()
{
    return deviceList(TRTCDeviceTypeMic, "getMicDevicesList");
}

void TRTCCloudImpl::setCurrentMicDevice(const char *micId)
{
    setCurrentDevice(TRTCDeviceTypeMic, micId, "setCurrentMicDevice");
}

ITRTCDeviceInfo *TRTCCloudImpl::getCurrentMicDevice()
{
    return currentDevice(TRTCDeviceTypeMic);
}

void TRTCCloudImpl::setCurrentMicDeviceVolume(uint32_t volume)
{
    journal("setCurrentMicDeviceVolume volume=" + std::to_string(volume));
    // Capped while still unsigned, so a huge value cannot turn negative in the cast. A volume of
    // 250 is stored as 100, while the journal keeps the 250 that was asked for.
    rtcsim::control::setDeviceVolume(TRTCDeviceTypeMic, static_cast<int>(std::min<uint32_t>(volume, 100)));
}

uint32_t TRTCCloudImpl::getCurrentMicDeviceVolume()
{
    return static_cast<uint32_t>(rtcsim::control::deviceVolume(TRTCDeviceTypeMic));
}

ITRTCDeviceCollection *TRTCCloudImpl::getSpeakerDevicesList()
{
    return deviceList(TRTCDeviceTypeSpeaker, "getSpeakerDevicesList");
}

void TRTCCloudImpl::setCurrentSpeakerDevice(const char *speakerId)
{
    setCurrentDevice(TRTCDeviceTypeSpeaker, speakerId, "setCurrentSpeakerDevice");
}

ITRTCDeviceInfo *TRTCCloudImpl::getCurrentSpeakerDevice()
{
    return currentDevice(TRTCDeviceTypeSpeaker);
}

void TRTCCloudImpl::setCurrentSpeakerVolume(uint32_t volume)
{
    journal("setCurrentSpeakerVolume volume=" + std::to_string(volume));
    // The same cap as for the microphone; a running speaker test shows the new volume at its next
    // report.
    rtcsim::control::setDeviceVolume(TRTCDeviceTypeSpeaker, static_cast<int>(std::min<uint32_t>(volume, 100)));
}

uint32_t TRTCCloudImpl::getCurrentSpeakerVolume()
{
    return static_cast<uint32_t>(rtcsim::control::deviceVolume(TRTCDeviceTypeSpeaker));
}

void TRTCCloudImpl::startCameraDeviceTest(HWND rendView)
{
    journal(std::string("startCameraDeviceTest view=") + (rendView ? "1" : "0"));
    if (!hasCurrent(TRTCDeviceTypeCamera)) {
        // A test already running must not go on drawing after the caller has been told that there
        // is no camera.
        m_cameraTest.stop();
        m_endpoint.deliver(deviceEvent(rtcsim::EventKind::Error, ERR_CAMERA_START_FAIL, 0, "no camera"));
        return;
    }
    // Sent before the test starts, so the ready event is on its way ahead of the first picture. It
    // goes through the cloud's own endpoint, because the one inside the camera test has no event
    // sink.
    m_endpoint.deliver(deviceEvent(rtcsim::EventKind::DeviceReady, TRTCDeviceTypeCamera));
    m_cameraTest.start(rendView);
}

void TRTCCloudImpl::stopCameraDeviceTest()
{
    journal("stopCameraDeviceTest");
    m_cameraTest.stop();
}

void TRTCCloudImpl::startMicDeviceTest(uint32_t interval)
{
    journal("startMicDeviceTest interval=" + std::to_string(interval));
    // Without a current microphone the caller gets an error event instead of a ready event, and no
    // reports are started by this call.
    if (!hasCurrent(TRTCDeviceTypeMic)) {
        m_endpoint.deliver(deviceEvent(rtcsim::EventKind::Error, ERR_MIC_START_FAIL, 0, "no microphone"));
        return;
    }
    m_endpoint.deliver(deviceEvent(rtcsim::EventKind::DeviceReady, TRTCDeviceTypeMic));
    m_micTest.start(interval, [this] {
        // Read at each report, not once at the start, so a volume changed during the test shows in
        // the next level. The lambda uses this cloud, which is why the cloud's destructor stops
        // the tests before anything else.
        const int level = volumeOf(TRTCDeviceTypeMic);
        m_endpoint.deliver(deviceEvent(rtcsim::EventKind::DeviceTestVolume, TRTCDeviceTypeMic, level));
    });
}

void TRTCCloudImpl::stopMicDeviceTest()
{
    journal("stopMicDeviceTest");
    m_micTest.stop();
}

void TRTCCloudImpl::startSpeakerDeviceTest(const char *testAudioFilePath)
{
    journal("startSpeakerDeviceTest path=" + text(testAudioFilePath));
    // Only checks that the file can be opened for reading. The path is not passed on to the test:
    // the reported levels come from the fixed tone level and the speaker volume.
    if (!testAudioFilePath || ::access(testAudioFilePath, R_OK) != 0) {
        m_endpoint.deliver(
            deviceEvent(rtcsim::EventKind::Error, ERR_SPEAKER_START_FAIL, 0, "cannot open the test audio file"));
        return;
    }
    m_speakerTest.start(kSpeakerTestIntervalMs, [this] {
        const int level = volumeOf(TRTCDeviceTypeSpeaker);
        m_endpoint.deliver(deviceEvent(rtcsim::EventKind::DeviceTestVolume, TRTCDeviceTypeSpeaker, level));
    });
}

void TRTCCloudImpl::stopSpeakerDeviceTest()
{
    journal("stopSpeakerDeviceTest");
    m_speakerTest.stop();
}

} // namespace trtcsim
