#pragma once

#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxMailbox.h"

#include "rylivertc/IRyLiveAudioFrameCallback.h"
#include "rylivertc/IRyLiveEngineEventHandler.h"
#include "rylivertc/IRyLiveVideoRenderCallback.h"

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class CSDKManager;

namespace calyx {

// Hears one RTC engine of the session (the main, the group or the
// temporary one) on the vendor's threads, copies each event and frame out
// and hands it to the bridge's thread, where it becomes the bridge signal of
// that engine if the delivery gate still lets it through. Lives as long as
// the bridge, so an engine thread may still call it while a session ends.
class EngineRelay : public RYL::IRyLiveEngineEventHandler,
                    public RYL::IRyLiveVideoRenderCallback,
                    public RYL::IRyLiveAudioFrameCallback
{
public:
    enum Kind { Main, Group, Temp };
    static constexpr uint kMaxAudioBytes = 192000;

    EngineRelay(Kind kind, CSDKManager *bridge, Mailbox &mailbox, DeliveryGate &gate, FrameStore &frames);

    // The bridge asks the engine to join (before the call). The engine answers
    // its joins in the order asked, each once, while the relay is its
    // handler: with its join answer, or with an error that refuses the join
    // (the SDK's own refusals, a join that a leave ended before it started
    // among them). False when the engine already owes its most joins: the
    // join is then refused at once (-1) and must not reach the engine.
    bool expectJoin();
    // The bridge left the engine's room: the joins asked so far are over, and
    // the answers still owed to them reach nobody.
    void endJoins();
    // The session ended: the engine's release takes the relay away as its
    // handler, so the answers still owed never come. None is owed any more,
    // and an answer still on its way is nobody's.
    void forgetJoins();

    // Events pass while the relay's gate is open: the room's gate for the
    // room's engine, a gate of their own for the group's and the temporary
    // group's, which a room switch leaves alone.
    void onJoin(int result) override;
    void onError(int code, const char *message) override;
    void onUserOffline(const char *userId, int reason) override;
    void onUserVoiceVolume(RYL::RyLiveVolumeInfo *volumes, unsigned count, int totalVolume) override;
    void onRemoteVideoStateChanged(int state, std::string userId, int reason) override;
    void onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                                 int height) override;
    void onRemoteAudioStateChanged(int state, std::string userId, int reason) override;
    void onRenderVideoFrame(const char *userId, RYL::RyLiveVideoFrame *frame) override;
    void onAudioFrame(const char *userId, RYL::RyLiveAudioFrame *frame) override;

    // The client's state of a remote stream for an engine reason: 0 sending,
    // 1 stopped, 4 and 5 a screen share started and stopped; -1 for reasons
    // that say nothing about the sender (first frame, stopped locally).
    static int remoteVideoState(int reason);
    static int remoteAudioState(int reason);

private:
    // An error of these codes refuses the join under way.
    static bool refusesJoin(int code);
    void post(std::function<void()> emitter);
    // Answers join `join` unless a Leave has ended it by the time the answer
    // reaches the bridge's thread.
    void answerJoin(quint64 join, int result);
    // Emits this engine's join answer.
    std::function<void()> joinAnswer(int result) const;
    // The oldest join owed, taken off the list; 0 when none is owed.
    quint64 takeOwedJoin();
    bool ended(quint64 join) const { return join <= m_endedJoins.load(); }

    const Kind m_kind;
    CSDKManager *const m_bridge;
    Mailbox &m_mailbox;
    DeliveryGate &m_gate;
    FrameStore &m_frames;
    // Joins are numbered from 1. Those asked and not yet answered by the
    // engine, oldest first: the bridge's thread adds them, the engine's
    // thread takes them.
    std::mutex m_joinLock;
    std::deque<quint64> m_owedJoins;
    quint64 m_lastJoin = 0; // bridge's thread
    // Every join up to this one was ended by a Leave.
    std::atomic<quint64> m_endedJoins{0};
};

} // namespace calyx
