/*
 * Turns engine callbacks into bridge signals: each handler filters the event, copies what it needs
 * out of the engine's memory and queues an emitter that captures only those copies and plain
 * pointers. Ordinary events go through the gate as data items, join answers as control items, and
 * video frames as paced items with their own ticket, because they must also be settled in the
 * frame store. Joins are matched to answers by a numbered list, so expectJoin must come before the
 * engine's join call, and endJoins or forgetJoins marks numbers whose answers are no longer
 * wanted.
 */
#include "calyx/CalyxEngineRelay.h"

#include "calyx/CSDKManager.h"
#include "calyx/CalyxDeliveredFrame.h"

#include <QDebug>
#include <QMetaObject>

#include <cstring>
#include <memory>
#include <vector>

namespace calyx {

namespace {
constexpr int kSubStream = 2;
constexpr int kScreenType = 1;
// The SDK's refusals of a join: an unusable join record, and a join the
// engine would not start.
constexpr int kJoinRecordRefused = -10202;
constexpr int kJoinNotStarted = -10203;
// Bounds the joins owed by an engine that answers none.
constexpr size_t kMaxOwedJoins = 16;
// The answer of a join refused before it reached the engine.
constexpr int kJoinRefusedAtOnce = -1;
// Null becomes an empty string, and the text is copied, so the engine's pointer need not outlive
// the callback.
QString q(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}
} // namespace

EngineRelay::EngineRelay(Kind kind, CSDKManager *bridge, Mailbox &mailbox, DeliveryGate &gate, FrameStore &frames)
    : m_kind(kind)
    , m_bridge(bridge)
    , m_mailbox(mailbox)
    , m_gate(gate)
    , m_frames(frames)
{
}

void EngineRelay::post(std::function<void()> emitter)
{
    m_gate.post(m_mailbox, std::move(emitter));
}

int EngineRelay::remoteVideoState(int reason)
{
    switch (reason) {
    case 0:
    case 1:
    case 4:
    case 5:
        return reason;
    default:
        return -1;
    }
}

int EngineRelay::remoteAudioState(int reason)
{
    return reason == 0 || reason == 1 ? reason : -1;
}

bool EngineRelay::refusesJoin(int code)
{
    // The SDK refuses a join whose record is unusable, or that the engine
    // would not start; no join answer follows either.
    return code == kJoinRecordRefused || code == kJoinNotStarted;
}

bool EngineRelay::expectJoin()
{
    {
        std::lock_guard<std::mutex> lock(m_joinLock);
        if (m_owedJoins.size() < kMaxOwedJoins) {
            // A number is used up only by a join that is accepted: with 16 owed, the next call is
            // refused and m_lastJoin stays as it was.
            m_owedJoins.push_back(++m_lastJoin);
            return true;
        }
    }
    // An engine that answers none keeps at most a few joins owed; a join
    // past them is refused at once, so that an answer still owed is never
    // taken for another join's.
    qWarning() << "CSDKManager: engine" << m_kind << "owes" << kMaxOwedJoins << "joins; a new join is refused";
    CSDKManager *b = m_bridge;
    // Queued, so the caller is back from expectJoin before the signal fires. It passes neither
    // gate nor mailbox, so the refusal is reported even while the gate is closed.
    QMetaObject::invokeMethod(b, joinAnswer(kJoinRefusedAtOnce), Qt::QueuedConnection);
    return false;
}

void EngineRelay::endJoins()
{
    // The owed list stays as it is, since the engine still answers those joins and each answer
    // must take its own number. With joins 1 and 2 ended and 3 asked afterwards, the first two
    // answers take 1 and 2 and are dropped, and the third reaches join 3.
    m_endedJoins = m_lastJoin;
}

void EngineRelay::forgetJoins()
{
    std::lock_guard<std::mutex> lock(m_joinLock);
    m_owedJoins.clear();
    // The count is not reset, so a number is never used twice and an answer already queued for an
    // old join cannot pass for a new one.
    m_endedJoins = m_lastJoin;
}

quint64 EngineRelay::takeOwedJoin()
{
    std::lock_guard<std::mutex> lock(m_joinLock);
    if (m_owedJoins.empty())
        return 0;
    const quint64 join = m_owedJoins.front();
    m_owedJoins.pop_front();
    return join;
}

void EngineRelay::onJoin(int result)
{
    // An answer nobody asked for is no join's answer; that of a join a
    // Leave ended reaches nobody.
    const quint64 join = takeOwedJoin();
    if (join && !ended(join))
        answerJoin(join, result);
}

void EngineRelay::onError(int code, const char *message)
{
    qWarning() << "CSDKManager: engine" << m_kind << "error" << code << q(message);
    // Other errors are only logged; taking a join for them would shift each later answer to the
    // wrong join.
    if (!refusesJoin(code))
        return;
    // The oldest join owed is the one refused; no answer of the engine
    // follows it.
    const quint64 join = takeOwedJoin();
    if (join && !ended(join))
        answerJoin(join, code);
}

std::function<void()> EngineRelay::joinAnswer(int result) const
{
    CSDKManager *b = m_bridge;
    switch (m_kind) {
    case Main:
        return [b, result] { emit b->sigOnJoin(result); };
    case Group:
        return [b, result] { emit b->sigOnJoinGroup(result); };
    case Temp:
        break;
    }
    return [b, result] { emit b->sigOnJoinTempGroup(result); };
}

void EngineRelay::answerJoin(quint64 join, int result)
{
    EngineRelay *relay = this;
    std::function<void()> emitter = joinAnswer(result);
    // Checked again on the bridge's thread, because a Leave may come between queueing and running.
    // As a control item the answer is not pushed out when the data queue overflows.
    m_gate.postControl(m_mailbox, [relay, join, emitter] {
        if (!relay->ended(join))
            emitter();
    });
}

void EngineRelay::onUserOffline(const char *userId, int reason)
{
    if (m_kind != Temp)
        return;
    CSDKManager *b = m_bridge;
    const QString uid = q(userId);
    post([b, uid, reason] { emit b->sigTempUserOffline(uid, reason); });
}

void EngineRelay::onUserVoiceVolume(RYL::RyLiveVolumeInfo *volumes, unsigned count, int totalVolume)
{
    if (m_kind == Temp || !volumes)
        return;
    constexpr unsigned kMaxVolumes = 64;
    const unsigned n = count < kMaxVolumes ? count : kMaxVolumes;
    std::vector<std::pair<QString, int>> list;
    list.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        list.emplace_back(QString::fromStdString(volumes[i].userId), volumes[i].volume);
    CSDKManager *b = m_bridge;
    // The signal carries the engine's full count, not the capped one: with 100 speakers, 64
    // signals go out and each says 100.
    const int c = static_cast<int>(count);
    post([b, list, c, totalVolume] {
        for (const auto &v : list)
            emit b->sigVolumeChanged(v.first, v.second, c, totalVolume);
    });
}

void EngineRelay::onRemoteVideoStateChanged(int, std::string userId, int reason)
{
    const int state = remoteVideoState(reason);
    if (state < 0 || m_kind == Temp)
        return;
    CSDKManager *b = m_bridge;
    const QString uid = QString::fromStdString(userId);
    if (m_kind == Main)
        post([b, uid, state] { emit b->sigRemoteVideoStateChanged(uid, state); });
    else
        post([b, uid, state] { emit b->sigGroupRemoteVideoStateChanged(uid, state); });
}

void EngineRelay::onFirstRemoteVideoFrame(int state, std::string userId, int reason, int streamType, int width,
                                          int height)
{
    if (m_kind == Temp)
        return;
    CSDKManager *b = m_bridge;
    const QString uid = QString::fromStdString(userId);
    post([=] { emit b->sigFirstRemoteVideoFrame(state, uid, reason, streamType, width, height); });
}

void EngineRelay::onRemoteAudioStateChanged(int, std::string userId, int reason)
{
    const int state = remoteAudioState(reason);
    if (state < 0)
        return;
    CSDKManager *b = m_bridge;
    const QString uid = QString::fromStdString(userId);
    switch (m_kind) {
    case Main:
        post([b, uid, state] { emit b->sigRemoteAudioStateChanged(uid, state); });
        break;
    case Group:
        post([b, uid, state] { emit b->sigGroupRemoteAudioStateChanged(uid, state); });
        break;
    case Temp:
        post([b, uid, state] { emit b->sigTempGroupRemoteAudioStateChanged(uid, state); });
        break;
    }
}

void EngineRelay::onRenderVideoFrame(const char *userId, RYL::RyLiveVideoFrame *frame)
{
    // Taken before the copy, so a closed gate costs no copying and the frame belongs to the epoch
    // in which it arrived.
    const quint64 ticket = m_gate.ticket();
    if (!ticket || !frame)
        return;
    const int type = frame->streamType == kSubStream ? kScreenType : 0;
    std::shared_ptr<VideoFrame> copy = m_frames.take(userId, type, *frame);
    if (!copy)
        return;
    CSDKManager *b = m_bridge;
    DeliveryGate *gate = &m_gate;
    FrameStore *frames = &m_frames;
    // Whether the item runs, finds its ticket stale or is dropped by the mailbox, the frame must
    // be settled or delivered once. A missed one leaves the stream's pending count raised, and at
    // three the store refuses that stream's frames.
    m_mailbox.postPaced(
        [b, gate, frames, ticket, copy] {
            if (!gate->valid(ticket)) {
                frames->settle(*copy);
                return;
            }
            // Delivered before the signal, so the store holds the picture as the stream's current
            // one and the data pointer stays good after the signal, until the next delivery or a
            // clear of the store.
            frames->deliver(copy);
            const DeliveredFrame delivering(copy);
            emit b->sigReceiveVideoData(copy->uid, copy->type, copy->data.data(), copy->width, copy->height);
        },
        [frames, copy] { frames->settle(*copy); });
}

void EngineRelay::onAudioFrame(const char *userId, RYL::RyLiveAudioFrame *frame)
{
    if (!frame || !frame->data || frame->length == 0 || frame->length > kMaxAudioBytes)
        return;
    // Shared, so that copying the emitter copies a pointer and not the samples. The buffer goes
    // with the queued item, so a receiver must copy what it wants to keep.
    auto pcm = std::make_shared<std::vector<uchar>>(frame->length);
    std::memcpy(pcm->data(), frame->data, frame->length);
    CSDKManager *b = m_bridge;
    const QString uid = q(userId);
    const uint rate = frame->sampleRate;
    const uint channels = frame->channels;
    const uint timestamp = static_cast<uint>(frame->timestamp);
    post([b, uid, pcm, rate, channels, timestamp] {
        emit b->sigReceiveAudioData(uid, pcm->data(), rate, channels, timestamp, static_cast<uint>(pcm->size()));
    });
}

} // namespace calyx
