// The bridge's device calls: lists, choices, volumes and the three device
// tests, passed on to the SDK's device manager.
#include "calyx/CSDKManager.h"

#include "calyx/CSDKManagerPrivate.h"
#include "calyx/CalyxCallLog.h"
#include "calyx/CalyxRecordCopy.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <mutex>

#include "rylivertc/RyLiveRtc.h"

namespace {

// Hears the device manager on the SDK's threads and hands the microphone
// level of a running test to the bridge's thread. Made once and kept for
// the life of the process, like the bridge and the device manager: a test
// thread of the SDK may still report while the process ends.
class DeviceEvents : public RYL::IRyLiveDeviceEventHandler
{
public:
    DeviceEvents(CSDKManager *bridge, calyx::Mailbox *mailbox)
        : m_bridge(bridge)
        , m_mailbox(mailbox)
    {
    }

    // Logs on the calling SDK thread and leaves the bridge's state alone; a null message is logged
    // as empty text.
    void onError(int code, const char *message) override
    {
        qWarning() << "CSDKManager device error" << code << (message ? message : "");
    }
    void onCameraReady() override {}
    void onMicReady() override {}
    void onTestMicVolume(unsigned volume) override
    {
        // Capped while still unsigned, so that a huge value cannot turn negative in the cast: 250
        // becomes 100, 40 stays 40.
        const int level = static_cast<int>(std::min(volume, 100u));
        // A local copy of the pointer lets the lambda capture the bridge itself rather than this
        // handler.
        CSDKManager *bridge = m_bridge;
        m_mailbox->post([bridge, level] { emit bridge->sigTestRecordingDeviceVolumeChanged(level); });
    }
    void onTestSpeakerVolume(unsigned) override {}

private:
    CSDKManager *const m_bridge;
    calyx::Mailbox *const m_mailbox;
};

// The device manager with the bridge's handler registered; null when the
// SDK has none.
RYL::IRyLiveDeviceManager *devices(CSDKManager *bridge, calyx::Mailbox *mailbox)
{
    // The static's initialiser runs once, on the first device call of the process, and a second
    // thread arriving meanwhile waits for it. The arguments of later calls are therefore ignored,
    // and a null manager is remembered too: it is not asked for again.
    static RYL::IRyLiveDeviceManager *const manager = [bridge, mailbox] {
        RYL::IRyLiveDeviceManager *m = getDeviceManager();
        // Registered inside the initialiser, so the handler is in place before any caller gets the
        // manager, and there is exactly one however many device calls follow. Nothing here deletes
        // it.
        if (m)
            m->registerDeviceEventHandler(new DeviceEvents(bridge, mailbox));
        return m;
    }();
    return manager;
}

CDeviceInfo record(const RYL::RyDeviceInfo &info)
{
    return calyx::toDevice(info);
}

// Copies an SDK collection into a list of the bridge's own records, in the SDK's order. A null
// collection gives an empty list, just as one without devices does.
QList<CDeviceInfo> records(RYL::IRyDeviceCollection *collection)
{
    QList<CDeviceInfo> list;
    if (!collection)
        return list;
    // The count is read once, before the loop; zero leaves the list empty.
    const int count = collection->getCount();
    for (int i = 0; i < count; ++i)
        list.append(record(collection->getDeviceInfo(i)));
    return list;
}

} // namespace

// Like the other queries below, this logs the call first, so it is on record even when there is no
// device manager. The caller then gets an empty list, which looks the same as having no camera.
QList<CDeviceInfo> CSDKManager::GetVideoDevices()
{
    calyx::logCall("GetVideoDevices");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? records(m->enumerateVideoDevices()) : QList<CDeviceInfo>();
}

QList<CDeviceInfo> CSDKManager::GetPlaybackDevices()
{
    calyx::logCall("GetPlaybackDevices");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? records(m->enumeratePlaybackDevices()) : QList<CDeviceInfo>();
}

QList<CDeviceInfo> CSDKManager::GetRecordingDevices()
{
    calyx::logCall("GetRecordingDevices");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? records(m->enumerateRecordingDevices()) : QList<CDeviceInfo>();
}

// Without a device manager the answer is a default-constructed record, not an error code.
CDeviceInfo CSDKManager::GetCurVideoDevice()
{
    calyx::logCall("GetCurVideoDevice");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? record(m->getCurrentVideoDevice()) : CDeviceInfo();
}

CDeviceInfo CSDKManager::GetCurPlaybackDevice()
{
    calyx::logCall("GetCurPlaybackDevice");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? record(m->getCurrentPlaybackDevice()) : CDeviceInfo();
}

CDeviceInfo CSDKManager::GetCurRecordingDevice()
{
    calyx::logCall("GetCurRecordingDevice");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    return m ? record(m->getCurrentRecordingDevice()) : CDeviceInfo();
}

// Returns 0 once the id has been handed to the device manager and -1 when there is none. The id is
// not checked against the enumerated devices here, so 0 does not confirm that such a device
// exists. The other setters and the test calls answer in the same way.
int CSDKManager::SetVideoDevice(const QString &deviceId)
{
    calyx::logCall("SetVideoDevice", {deviceId});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    // The UTF-8 text is a temporary that lives until the end of this statement, so the pointer is
    // valid during the call but not after it.
    m->setVideoDevice(deviceId.toStdString().c_str());
    return 0;
}

int CSDKManager::SetPlaybackDevice(const QString &deviceId)
{
    calyx::logCall("SetPlaybackDevice", {deviceId});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->setPlaybackDevice(deviceId.toStdString().c_str());
    return 0;
}

int CSDKManager::SetRecordingDevice(const QString &deviceId)
{
    calyx::logCall("SetRecordingDevice", {deviceId});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->setRecordingDevice(deviceId.toStdString().c_str());
    return 0;
}

int CSDKManager::StartVideoDeviceTest(HWND view)
{
    // The window handle is logged as hexadecimal digits without a prefix: 0x1A2B appears as 1a2b.
    calyx::logCall("StartVideoDeviceTest", {QString::number(reinterpret_cast<quintptr>(view), 16)});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->startVideoDeviceTest(view);
    return 0;
}

int CSDKManager::StopVideoDeviceTest()
{
    calyx::logCall("StopVideoDeviceTest");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->stopVideoDeviceTest();
    return 0;
}

// The path goes to the SDK as UTF-8 and is not checked for an existing file here. No speaker level
// reaches the bridge during this test, since onTestSpeakerVolume ignores it.
int CSDKManager::StartPlaybackDeviceTest(const QString &audioFilePath)
{
    calyx::logCall("StartPlaybackDeviceTest", {audioFilePath});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->startPlaybackDeviceTest(audioFilePath.toStdString().c_str());
    return 0;
}

int CSDKManager::StopPlaybackDeviceTest()
{
    calyx::logCall("StopPlaybackDeviceTest");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->stopPlaybackDeviceTest();
    return 0;
}

// The interval is passed on unchanged. The levels do not come back through this call: the SDK
// reports them to DeviceEvents::onTestMicVolume, which posts them to the mailbox for
// sigTestRecordingDeviceVolumeChanged.
int CSDKManager::StartRecordingDeviceTest(int intervalMs)
{
    calyx::logCall("StartRecordingDeviceTest", {QString::number(intervalMs)});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->startRecordingDeviceTest(intervalMs);
    return 0;
}

int CSDKManager::StopRecordingDeviceTest()
{
    calyx::logCall("StopRecordingDeviceTest");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    m->stopRecordingDeviceTest();
    return 0;
}

int CSDKManager::GetPlaybackDeviceVolume()
{
    calyx::logCall("GetPlaybackDeviceVolume");
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    // Capped as unsigned before the cast, as for the microphone level: 130 is reported as 100. A
    // missing device manager gives 0 here, not the -1 of the setters, so 0 can also mean that
    // there was nothing to ask.
    return m ? static_cast<int>(std::min(m->getPlaybackDeviceVolume(), 100u)) : 0;
}

int CSDKManager::SetPlaybackDeviceVolume(int volume)
{
    // Logged before clamping, so the log shows what the caller asked for, which may differ from
    // what the SDK receives.
    calyx::logCall("SetPlaybackDeviceVolume", {QString::number(volume)});
    RYL::IRyLiveDeviceManager *m = devices(this, &d->mailbox);
    if (!m)
        return -1;
    // Out-of-range values are pulled to the nearest limit rather than refused: -5 is sent as 0 and
    // 150 as 100, and the call still returns 0.
    m->setPlaybackDeviceVolume(std::clamp(volume, 0, 100));
    return 0;
}
