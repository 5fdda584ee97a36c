#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "CDeviceInfo.h"
#include "CalyxEnums.h"
#include "calyx_global.h"
#include "wintypes/WinTypes.h"

// The bridge between the client and the classroom SDK: one object for the
// whole process. Calls return at once; outcomes are delivered as Qt signals
// on the thread the bridge lives in (the GUI thread).
class CALYX_EXPORT CSDKManager : public QObject {
  Q_OBJECT

 public:
  // The one bridge of the process, created on first use; never null.
  static CSDKManager* GetSDKManagerInst();

  // Prepares the bridge: remembers the log folder (created when missing) and
  // the client type. Returns false, and changes nothing, when the folder is
  // empty or cannot be created, when the client type is not a known one, or
  // when the bridge is already initialised (UnInit first).
  bool Init(const QString& logDir, ESDK_CLIENT_TYPE clientType);
  // Undoes Init and forgets the registered signalling codes. Safe to call
  // at any time, also twice.
  void UnInit();
  bool IsInitialized() const;
  QString LogDir() const;
  ESDK_CLIENT_TYPE ClientType() const;

  // Adds the classroom signalling codes the client wants to receive. Codes
  // are kept in the order of their first registration; a code registered
  // again keeps its place. Works before and after Init.
  void RegisterSignalType(const QList<int>& types);
  // The registered codes, in registration order.
  QList<int> RegisteredSignalTypes() const;
  bool IsSignalTypeRegistered(int type) const;

  // Devices, over the SDK's device manager (any thread of the SDK may hear
  // of them first; results come back on the caller's thread). Lists are in
  // display order; a current device is an empty record when there is none.
  // The int results are 0 when the call was passed on, -1 when the SDK has
  // no device manager.
  QList<CDeviceInfo> GetVideoDevices();
  QList<CDeviceInfo> GetPlaybackDevices();
  QList<CDeviceInfo> GetRecordingDevices();
  CDeviceInfo GetCurVideoDevice();
  CDeviceInfo GetCurPlaybackDevice();
  CDeviceInfo GetCurRecordingDevice();
  int SetVideoDevice(const QString& deviceId);
  int SetPlaybackDevice(const QString& deviceId);
  int SetRecordingDevice(const QString& deviceId);
  // The camera's picture is drawn into the native window `view` until the
  // test is stopped.
  int StartVideoDeviceTest(HWND view);
  int StopVideoDeviceTest();
  // Plays the sound file on the current speaker until stopped.
  int StartPlaybackDeviceTest(const QString& audioFilePath);
  int StopPlaybackDeviceTest();
  // Reports the microphone level (0 to 100) every intervalMs through
  // sigTestRecordingDeviceVolumeChanged until stopped.
  int StartRecordingDeviceTest(int intervalMs);
  int StopRecordingDeviceTest();
  // The speaker volume, 0 to 100 (0 without a device manager).
  int GetPlaybackDeviceVolume();
  int SetPlaybackDeviceVolume(int volume);

 signals:
  // The microphone level of a running recording test, 0 to 100; emitted on
  // the bridge's thread.
  void sigTestRecordingDeviceVolumeChanged(int volume);

 private:
  explicit CSDKManager(QObject* parent = nullptr);
  ~CSDKManager() override;
  Q_DISABLE_COPY(CSDKManager)

  class Private;
  std::unique_ptr<Private> d;
};
