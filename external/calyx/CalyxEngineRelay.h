#pragma once

#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxMailbox.h"

#include "rylivertc/IRyLiveAudioFrameCallback.h"
#include "rylivertc/IRyLiveEngineEventHandler.h"
#include "rylivertc/IRyLiveVideoRenderCallback.h"

#include <QString>

#include <atomic>
#include <functional>

class CSDKManager;

namespace calyx {

// Hears one RTC engine of the session (the main, the group or the
// temporary one) on the vendor's threads, copies each event and frame out
// and hands it to the bridge's thread, where it becomes the bridge signal of
// that engine if the delivery gate still lets it through. Lives as long as
// the bridge, so an engine thread may still call it while a session ends.
class EngineRelay : public RYL::IRyLiveEngineEventHandler,
                    public RYL::IRyLiveVideoRenderCallback,
                    public RYL::IRyLiveAudioFrameCallback {
 public:
  enum Kind { Main, Group, Temp };
  static constexpr uint kMaxAudioBytes = 192000;

  EngineRelay(Kind kind, CSDKManager* bridge, Mailbox& mailbox, DeliveryGate& gate, FrameStore& frames);

  // The bridge asks the engine to join (before the call): an engine error
  // until the engine's join answer refuses the join and answers it with
  // the error's code.
  void expectJoin() { m_join = JoinPending; }

  // The join answer of the temporary engine is wanted while the room's gate
  // is open; the others follow the same gate.
  void onJoin(int result) override;
  void onError(int code, const char* message) override;
  void onUserOffline(const char* userId, int reason) override;
  void onUserVoiceVolume(RYL::RyLiveVolumeInfo* volumes, unsigned count, int totalVolume) override;
  void onRemoteVideoStateChanged(int state, std::string userId, int reason) override;
  void onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                               int height) override;
  void onRemoteAudioStateChanged(int state, std::string userId, int reason) override;
  void onRenderVideoFrame(const char* userId, RYL::RyLiveVideoFrame* frame) override;
  void onAudioFrame(const char* userId, RYL::RyLiveAudioFrame* frame) override;

  // The client's state of a remote stream for an engine reason: 0 sending,
  // 1 stopped, 4 and 5 a screen share started and stopped; -1 for reasons
  // that say nothing about the sender (first frame, stopped locally).
  static int remoteVideoState(int reason);
  static int remoteAudioState(int reason);

 private:
  enum JoinState { NoJoin, JoinPending, JoinRefused };
  void post(std::function<void()> emitter);
  void answerJoin(int result);

  const Kind m_kind;
  CSDKManager* const m_bridge;
  Mailbox& m_mailbox;
  DeliveryGate& m_gate;
  FrameStore& m_frames;
  std::atomic<int> m_join{NoJoin};
};

}  // namespace calyx
