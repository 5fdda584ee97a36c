// The bridge's device calls: lists, choices, volumes and the three device
// tests, passed on to the SDK's device manager.
#include "CSDKManager.h"

#include "CalyxRecordCopy.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <mutex>

#include "rylivertc/RyLiveRtc.h"

namespace {

// The latest microphone level of a running test, handed from the SDK's
// thread to the bridge's: the SDK side leaves it here and posts one delivery
// while none is pending, so a busy GUI thread sees only the newest level and
// never a backlog. The handoff goes through this lock (not through data of
// the posted event), which also makes it visible to the thread sanitizer.
struct LevelMailbox {
  std::mutex lock;
  int level = 0;
  bool pending = false;
};

LevelMailbox& mailbox() {
  static LevelMailbox box;
  return box;
}

void deliverLevel() {
  int level = 0;
  {
    std::lock_guard<std::mutex> guard(mailbox().lock);
    level = mailbox().level;
    mailbox().pending = false;
  }
  emit CSDKManager::GetSDKManagerInst()->sigTestRecordingDeviceVolumeChanged(level);
}

// Hears the device manager on the SDK's threads. Made once and kept for the
// life of the process, like the bridge and the device manager: a test
// thread of the SDK may still report while the process ends.
class DeviceEvents : public RYL::IRyLiveDeviceEventHandler {
 public:
  void onError(int code, const char* message) override {
    qWarning() << "CSDKManager device error" << code << (message ? message : "");
  }
  void onCameraReady() override {}
  void onMicReady() override {}
  void onTestMicVolume(unsigned volume) override {
    std::lock_guard<std::mutex> guard(mailbox().lock);
    mailbox().level = static_cast<int>(std::min(volume, 100u));
    if (mailbox().pending) return;
    mailbox().pending = true;
    QMetaObject::invokeMethod(CSDKManager::GetSDKManagerInst(), [] { deliverLevel(); }, Qt::QueuedConnection);
  }
  void onTestSpeakerVolume(unsigned) override {}
};

// The device manager with the bridge's handler registered; null when the
// SDK has none.
RYL::IRyLiveDeviceManager* devices(CSDKManager*) {
  static RYL::IRyLiveDeviceManager* const manager = [] {
    RYL::IRyLiveDeviceManager* m = getDeviceManager();
    if (m) m->registerDeviceEventHandler(new DeviceEvents);
    return m;
  }();
  return manager;
}

CDeviceInfo record(const RYL::RyDeviceInfo& info) { return calyx::toDevice(info); }

QList<CDeviceInfo> records(RYL::IRyDeviceCollection* collection) {
  QList<CDeviceInfo> list;
  if (!collection) return list;
  const int count = collection->getCount();
  for (int i = 0; i < count; ++i) list.append(record(collection->getDeviceInfo(i)));
  return list;
}

}  // namespace

QList<CDeviceInfo> CSDKManager::GetVideoDevices() {
  qInfo() << "CSDKManager::GetVideoDevices";
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? records(m->enumerateVideoDevices()) : QList<CDeviceInfo>();
}

QList<CDeviceInfo> CSDKManager::GetPlaybackDevices() {
  qInfo() << "CSDKManager::GetPlaybackDevices";
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? records(m->enumeratePlaybackDevices()) : QList<CDeviceInfo>();
}

QList<CDeviceInfo> CSDKManager::GetRecordingDevices() {
  qInfo() << "CSDKManager::GetRecordingDevices";
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? records(m->enumerateRecordingDevices()) : QList<CDeviceInfo>();
}

CDeviceInfo CSDKManager::GetCurVideoDevice() {
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? record(m->getCurrentVideoDevice()) : CDeviceInfo();
}

CDeviceInfo CSDKManager::GetCurPlaybackDevice() {
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? record(m->getCurrentPlaybackDevice()) : CDeviceInfo();
}

CDeviceInfo CSDKManager::GetCurRecordingDevice() {
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? record(m->getCurrentRecordingDevice()) : CDeviceInfo();
}

int CSDKManager::SetVideoDevice(const QString& deviceId) {
  qInfo() << "CSDKManager::SetVideoDevice" << deviceId;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->setVideoDevice(deviceId.toStdString().c_str());
  return 0;
}

int CSDKManager::SetPlaybackDevice(const QString& deviceId) {
  qInfo() << "CSDKManager::SetPlaybackDevice" << deviceId;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->setPlaybackDevice(deviceId.toStdString().c_str());
  return 0;
}

int CSDKManager::SetRecordingDevice(const QString& deviceId) {
  qInfo() << "CSDKManager::SetRecordingDevice" << deviceId;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->setRecordingDevice(deviceId.toStdString().c_str());
  return 0;
}

int CSDKManager::StartVideoDeviceTest(HWND view) {
  qInfo() << "CSDKManager::StartVideoDeviceTest" << view;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->startVideoDeviceTest(view);
  return 0;
}

int CSDKManager::StopVideoDeviceTest() {
  qInfo() << "CSDKManager::StopVideoDeviceTest";
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->stopVideoDeviceTest();
  return 0;
}

int CSDKManager::StartPlaybackDeviceTest(const QString& audioFilePath) {
  qInfo() << "CSDKManager::StartPlaybackDeviceTest" << audioFilePath;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->startPlaybackDeviceTest(audioFilePath.toStdString().c_str());
  return 0;
}

int CSDKManager::StopPlaybackDeviceTest() {
  qInfo() << "CSDKManager::StopPlaybackDeviceTest";
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->stopPlaybackDeviceTest();
  return 0;
}

int CSDKManager::StartRecordingDeviceTest(int intervalMs) {
  qInfo() << "CSDKManager::StartRecordingDeviceTest" << intervalMs;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->startRecordingDeviceTest(intervalMs);
  return 0;
}

int CSDKManager::StopRecordingDeviceTest() {
  qInfo() << "CSDKManager::StopRecordingDeviceTest";
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->stopRecordingDeviceTest();
  return 0;
}

int CSDKManager::GetPlaybackDeviceVolume() {
  RYL::IRyLiveDeviceManager* m = devices(this);
  return m ? static_cast<int>(std::min(m->getPlaybackDeviceVolume(), 100u)) : 0;
}

int CSDKManager::SetPlaybackDeviceVolume(int volume) {
  qInfo() << "CSDKManager::SetPlaybackDeviceVolume" << volume;
  RYL::IRyLiveDeviceManager* m = devices(this);
  if (!m) return -1;
  m->setPlaybackDeviceVolume(std::clamp(volume, 0, 100));
  return 0;
}
