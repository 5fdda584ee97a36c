/*
 * Runs microphone, speaker and camera handling on the shared TRTC cloud. Public calls for one
 * device kind funnel into three helpers: enumerate refills one shared collection, current asks the
 * cloud which device is in use, and setDevice makes a choice and tells the listener registry.
 * Cloud events travel the other way: test volumes, readiness and errors go to the registered
 * handler, while plug and unplug notices may lead back into setDevice. One mutex guards the
 * handler and the remembered microphone and speaker ids, and it is not held while the cloud is
 * called.
 */
#include "rylivertc/RyLiveDeviceManagerTRTCImpl.h"

#include "rylivertc/RyLiveDeviceListenerRegistry.h"
#include "rylivertc/RyTrtcInstance.h"
#include "rylivertc/RyTrtcSdkConfig.h"

#include "rylivertc/RyEngineLog.h"
#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

#include <algorithm>

namespace RYL {

namespace {

RyLogParams record(const char *event)
{
    RyLogParams r;
    r.add("MOD", "deviceManager").add("EV", event);
    return r;
}

// Vendor device kinds (0 microphone, 1 speaker, 2 camera) and ours.
int ourType(int vendorType)
{
    // Kinds other than microphone and speaker fall to camera, which onDeviceChange does not
    // follow, so an unfamiliar vendor kind cannot change the chosen audio device.
    switch (vendorType) {
    case trtc::TRTCDeviceTypeMic:
        return RY_DEVICE_MIC;
    case trtc::TRTCDeviceTypeSpeaker:
        return RY_DEVICE_SPEAKER;
    default:
        return RY_DEVICE_CAMERA;
    }
}

// The list may be null, and the caller must release it after copying out what it needs.
trtc::ITRTCDeviceCollection *vendorList(trtc::ITRTCCloud *cloud, int type)
{
    switch (type) {
    case RY_DEVICE_MIC:
        return cloud->getMicDevicesList();
    case RY_DEVICE_SPEAKER:
        return cloud->getSpeakerDevicesList();
    default:
        return cloud->getCameraDevicesList();
    }
}

unsigned volumeOf(int volume)
{
    // The clamp has to come before the cast: -5 becomes 0, whereas a direct cast would turn it
    // into a huge unsigned number. 130 becomes 100.
    return static_cast<unsigned>(std::clamp(volume, 0, 100));
}

} // namespace

RyLiveDeviceManagerTRTCImpl::RyLiveDeviceManagerTRTCImpl()
    : RyLiveDeviceManagerTRTCImpl(RyTrtcSdkConfig::defaultPath())
{
}

// The cloud is taken with hold() and given back in the destructor. Everything the event methods
// read is set up before the callback is added at the end.
RyLiveDeviceManagerTRTCImpl::RyLiveDeviceManagerTRTCImpl(const std::string &sdkConfigPath)
    : m_cloud(RyTrtcInstance::hold())
{
    // Written just here, before events can arrive, so onDeviceChange reads it without the lock.
    m_useTrtcDeviceChange = RyTrtcSdkConfig::useTrtcDeviceChange(sdkConfigPath) != 0;
    W(record("init").add("UseTrtcDeviceChange", m_useTrtcDeviceChange ? 1 : 0));

    // These enumerations serve the log. Both passes fill the same collection, so each list is
    // written out before the next pass replaces it.
    for (int type : {int(RY_DEVICE_MIC), int(RY_DEVICE_SPEAKER)}) {
        IRyDeviceCollection *devices = enumerate(type, type == RY_DEVICE_MIC ? "enumerateRecordingDevices"
                                                                             : "enumeratePlaybackDevices");
        RyLogParams list = record("init");
        for (int i = 0; i < devices->getCount(); ++i) {
            const RyDeviceInfo info = devices->getDeviceInfo(i);
            list.add(info.deviceName.c_str(), info.deviceId);
        }
        W(list);
    }

    const RyDeviceInfo mic = current(RY_DEVICE_MIC);
    const RyDeviceInfo speaker = current(RY_DEVICE_SPEAKER);
    {
        // Remembering the starting devices lets followRemoved recognise the removal of a device
        // that was in use before any setDevice call.
        std::lock_guard<std::mutex> lock(m_lock);
        m_currentMicId = mic.deviceId;
        m_currentSpeakerId = speaker.deviceId;
    }
    W(record("init").add("CurrentMicDevice", mic.deviceName).add("CurrentSpeakerDevice", speaker.deviceName));
    // Last on purpose: from here on events may come in, and they rely on the flag and the ids set
    // above.
    m_cloud->addCallback(this);
}

// The order matters: tests are stopped while the cloud is still held, then events are cut off,
// then the handler is dropped, and the cloud is given back after its last use.
RyLiveDeviceManagerTRTCImpl::~RyLiveDeviceManagerTRTCImpl()
{
    W(record("release").add("type", "TRTC"));
    // Device tests end with the manager that started them.
    m_cloud->stopCameraDeviceTest();
    m_cloud->stopMicDeviceTest();
    m_cloud->stopSpeakerDeviceTest();
    // A barrier: no TRTC event reaches the manager once this returns.
    m_cloud->removeCallback(this);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_handler = nullptr;
    }
    m_collection.release();
    // Pairs with hold() in the constructor; m_cloud must not be used after this.
    RyTrtcInstance::release();
    W(record("release").add("stage", "end"));
}

IRyLiveDeviceEventHandler *RyLiveDeviceManagerTRTCImpl::handler()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handler;
}

// Event methods call the handler with this lock held, so once this returns no call to the previous
// handler is still running. Passing null therefore lets the owner destroy its handler afterwards.
void RyLiveDeviceManagerTRTCImpl::registerDeviceEventHandler(IRyLiveDeviceEventHandler *handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = handler;
}

// Copies the vendor's list into plain records keyed by position, from 0 up, and puts them in
// m_collection. The returned pointer is to that one member, so the next enumeration of any kind,
// including one caused by a plug event, changes what an earlier caller sees. A null vendor list
// gives an empty collection, not a null result.
IRyDeviceCollection *RyLiveDeviceManagerTRTCImpl::enumerate(int type, const char *event)
{
    W(record(event));
    std::map<int, RyDeviceInfo> copy;
    if (trtc::ITRTCDeviceCollection *list = vendorList(m_cloud, type)) {
        for (uint32_t i = 0; i < list->getCount(); ++i)
            copy[static_cast<int>(i)] = RyDeviceInfo{text(list->getDeviceName(i)), text(list->getDevicePID(i)), type};
        // Names and ids were copied above, so the vendor's list can go.
        list->release();
    }
    m_collection.replace(std::move(copy));
    return &m_collection;
}

// Asks the cloud rather than the remembered ids. Without a current device the result carries just
// the type, with name and id left empty.
RyDeviceInfo RyLiveDeviceManagerTRTCImpl::current(int type)
{
    trtc::ITRTCDeviceInfo *device = type == RY_DEVICE_MIC       ? m_cloud->getCurrentMicDevice()
                                    : type == RY_DEVICE_SPEAKER ? m_cloud->getCurrentSpeakerDevice()
                                                                : m_cloud->getCurrentCameraDevice();
    RyDeviceInfo info;
    info.type = type;
    if (device) {
        info.deviceName = text(device->getDeviceName());
        info.deviceId = text(device->getDevicePID());
        device->release();
    }
    return info;
}

// Remembers the id, sets the device in the cloud, then tells the listeners its name. Cameras are
// not remembered, since unplugging is followed for audio devices alone. The event text merely
// names the public operation in the log.
void RyLiveDeviceManagerTRTCImpl::setDevice(int type, const char *deviceId, const char *event)
{
    const std::string id = text(deviceId);
    W(record(event).add("deviceId", id));
    if (type == RY_DEVICE_MIC) {
        {
            // The lock covers just the assignment. The cloud is called after it is freed, because
            // an event method that needs the same lock could otherwise block against this call.
            std::lock_guard<std::mutex> lock(m_lock);
            m_currentMicId = id;
        }
        m_cloud->setCurrentMicDevice(id.c_str());
    } else if (type == RY_DEVICE_SPEAKER) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_currentSpeakerId = id;
        }
        m_cloud->setCurrentSpeakerDevice(id.c_str());
    } else {
        m_cloud->setCurrentCameraDevice(id.c_str());
    }

    RyLiveDeviceListenerRegistry &registry = RyLiveDeviceListenerRegistry::getInstance();
    // Skips a walk through the vendor's list when nobody would hear the result.
    if (registry.count() == 0)
        return;
    // The other back ends know devices by name.
    std::string name;
    bool found = false;
    // Reads the vendor's list directly instead of calling enumerate, so a collection the caller is
    // still reading keeps its contents.
    if (trtc::ITRTCDeviceCollection *list = vendorList(m_cloud, type)) {
        for (uint32_t i = 0; i < list->getCount() && !found; ++i) {
            // The first device with the id wins. An id that is not listed has been passed to the
            // cloud all the same, but listeners are not notified because there is no name to give
            // them.
            if (text(list->getDevicePID(i)) == id) {
                name = text(list->getDeviceName(i));
                found = true;
            }
        }
        list->release();
    }
    if (found)
        registry.notifyDeviceChanged(type, name.c_str());
}

IRyDeviceCollection *RyLiveDeviceManagerTRTCImpl::enumerateVideoDevices()
{
    return enumerate(RY_DEVICE_CAMERA, "enumerateVideoDevices");
}

void RyLiveDeviceManagerTRTCImpl::setVideoDevice(const char *deviceId)
{
    setDevice(RY_DEVICE_CAMERA, deviceId, "setVideoDevice");
}

RyDeviceInfo RyLiveDeviceManagerTRTCImpl::getCurrentVideoDevice()
{
    return current(RY_DEVICE_CAMERA);
}

IRyDeviceCollection *RyLiveDeviceManagerTRTCImpl::enumerateRecordingDevices()
{
    return enumerate(RY_DEVICE_MIC, "enumerateRecordingDevices");
}

void RyLiveDeviceManagerTRTCImpl::setRecordingDevice(const char *deviceId)
{
    setDevice(RY_DEVICE_MIC, deviceId, "setRecordingDevice");
}

RyDeviceInfo RyLiveDeviceManagerTRTCImpl::getCurrentRecordingDevice()
{
    return current(RY_DEVICE_MIC);
}

void RyLiveDeviceManagerTRTCImpl::setRecordingDeviceVolume(int volume)
{
    W(record("setPlaybackDevice").add("volume", volume));
    // The cloud gets the clamped volume and the listeners the caller's own: 130 arrives as 100 in
    // the first and as 130 in the second.
    m_cloud->setCurrentMicDeviceVolume(volumeOf(volume));
    RyLiveDeviceListenerRegistry::getInstance().notifyRecordingVolumeChanged(volume);
}

unsigned RyLiveDeviceManagerTRTCImpl::getRecordingDeviceVolume()
{
    return m_cloud->getCurrentMicDeviceVolume();
}

IRyDeviceCollection *RyLiveDeviceManagerTRTCImpl::enumeratePlaybackDevices()
{
    return enumerate(RY_DEVICE_SPEAKER, "enumeratePlaybackDevices");
}

RyDeviceInfo RyLiveDeviceManagerTRTCImpl::getCurrentPlaybackDevice()
{
    return current(RY_DEVICE_SPEAKER);
}

void RyLiveDeviceManagerTRTCImpl::setPlaybackDevice(const char *deviceId)
{
    setDevice(RY_DEVICE_SPEAKER, deviceId, "setPlaybackDevice");
}

unsigned RyLiveDeviceManagerTRTCImpl::getPlaybackDeviceVolume()
{
    return m_cloud->getCurrentSpeakerVolume();
}

void RyLiveDeviceManagerTRTCImpl::setPlaybackDeviceVolume(int volume)
{
    W(record("setPlaybackDeviceVolume").add("volume", volume));
    // Clamped for the cloud, unchanged for the listeners, as with the recording volume.
    m_cloud->setCurrentSpeakerVolume(volumeOf(volume));
    RyLiveDeviceListenerRegistry::getInstance().notifyPlaybackVolumeChanged(volume);
}

void RyLiveDeviceManagerTRTCImpl::startVideoDeviceTest(HWND window)
{
    m_cloud->startCameraDeviceTest(window);
}

void RyLiveDeviceManagerTRTCImpl::stopVideoDeviceTest()
{
    m_cloud->stopCameraDeviceTest();
}

void RyLiveDeviceManagerTRTCImpl::startRecordingDeviceTest(int intervalMs)
{
    // A negative interval becomes 0 first, since the unsigned cast would make it enormous.
    m_cloud->startMicDeviceTest(static_cast<uint32_t>(std::max(intervalMs, 0)));
}

void RyLiveDeviceManagerTRTCImpl::stopRecordingDeviceTest()
{
    m_cloud->stopMicDeviceTest();
}

void RyLiveDeviceManagerTRTCImpl::startPlaybackDeviceTest(const char *audioFilePath)
{
    m_cloud->startSpeakerDeviceTest(audioFilePath);
}

void RyLiveDeviceManagerTRTCImpl::stopPlaybackDeviceTest()
{
    m_cloud->stopSpeakerDeviceTest();
}

// As in the event methods below, the handler runs with m_lock held, and the mutex is not
// recursive. From inside a callback it must not register a handler or set the microphone or
// speaker on this manager, or the thread would wait for itself.
void RyLiveDeviceManagerTRTCImpl::onError(int errCode, const char *errMsg, void *)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler->onError(errCode, errMsg);
}

void RyLiveDeviceManagerTRTCImpl::onCameraDidReady()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler->onCameraReady();
}

void RyLiveDeviceManagerTRTCImpl::onMicDidReady()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler->onMicReady();
}

void RyLiveDeviceManagerTRTCImpl::onTestMicVolume(uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler->onTestMicVolume(volume);
}

void RyLiveDeviceManagerTRTCImpl::onTestSpeakerVolume(uint32_t volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler->onTestSpeakerVolume(volume);
}

// Anything but the microphone yields the speaker's id, so callers must not ask for a camera.
std::string RyLiveDeviceManagerTRTCImpl::currentId(int type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return type == RY_DEVICE_MIC ? m_currentMicId : m_currentSpeakerId;
}

// Logs each arrival or removal, and follows it only with the setting on and for audio devices.
// Once the active state is dropped, any state other than add counts as a removal.
void RyLiveDeviceManagerTRTCImpl::onDeviceChange(const char *deviceId, int type, int state)
{
    if (state == trtc::TRTCDeviceStateActive)
        return;
    const std::string id = text(deviceId);
    const char *kind = type == trtc::TRTCDeviceTypeMic       ? "Mic"
                       : type == trtc::TRTCDeviceTypeSpeaker ? "Speaker"
                                                             : "Camera";
    W(record("onDeviceChange")
          .add("TRTCDeviceType", kind)
          .add("TRTCDeviceState", state == trtc::TRTCDeviceStateAdd ? "add" : "remove")
          .add("deviceId", id));
    if (!m_useTrtcDeviceChange)
        return;
    W(record("onDeviceChange")
          .add("CurrentMicDevice", current(RY_DEVICE_MIC).deviceName)
          .add("CurrentSpeakerDevice", current(RY_DEVICE_SPEAKER).deviceName));
    const int ours = ourType(type);
    if (ours == RY_DEVICE_CAMERA)
        return;
    if (state == trtc::TRTCDeviceStateAdd)
        followAdded(ours, id);
    else
        followRemoved(ours, id);
}

// Switches to the new device only if it is the sole one listed. With one headset plugged into a
// machine that had no microphone the count is 1 and it is chosen; with a second microphone the
// count is 2 and the user's choice stays.
void RyLiveDeviceManagerTRTCImpl::followAdded(int type, const std::string &deviceId)
{
    IRyDeviceCollection *devices = type == RY_DEVICE_MIC ? enumerateRecordingDevices() : enumeratePlaybackDevices();
    if (devices->getCount() == 1) {
        setDevice(type, deviceId.c_str(), type == RY_DEVICE_MIC ? "setRecordingDevice" : "setPlaybackDevice");
        return;
    }
    W(record("onInsertDevice").add("state", "notChanage"));
}

// Compares with the id remembered by setDevice, so losing a device that was not in use changes
// nothing. Otherwise the first remaining device is chosen. If none remains, the old id is kept,
// and the next device plugged in is picked up by followAdded.
void RyLiveDeviceManagerTRTCImpl::followRemoved(int type, const std::string &deviceId)
{
    if (deviceId != currentId(type)) {
        W(record(type == RY_DEVICE_MIC ? "onRemoveDevice Mic" : "onRemoveDevice Speaker").add("state", "notChanage"));
        return;
    }
    IRyDeviceCollection *devices = type == RY_DEVICE_MIC ? enumerateRecordingDevices() : enumeratePlaybackDevices();
    if (devices->getCount() > 0) {
        // Copied into a string of its own so that the pointer given to setDevice stays valid
        // throughout the call.
        const std::string first = devices->getDeviceInfo(0).deviceId;
        setDevice(type, first.c_str(), type == RY_DEVICE_MIC ? "setRecordingDevice" : "setPlaybackDevice");
    }
}

} // namespace RYL
