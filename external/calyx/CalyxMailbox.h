#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

namespace calyx {

// Hands work from the SDK's threads to the thread this object lives in
// (the bridge's), in order. The items wait in a queue of our own under a
// standard mutex; the wake-up is one write to an event descriptor that a
// socket notifier of the bridge's thread watches, so a posting thread never
// enters Qt (no event or event-list memory of Qt's crosses threads).
//
// Two kinds of item share the queue, in the order posted. Data items
// (messages, chat, members, frames, volumes) wait at most kMaxQueued: past
// that the oldest waiting data item goes, so a stalled GUI thread never
// piles events up without bound; the drops are counted and logged in one
// line when the bridge's thread catches up. Control items (login steps,
// failures, kick-off, logout and join answers) have room of their own and
// are never dropped for data; a session makes a handful, so their bound
// only stops an SDK gone wrong.
//
// Paced items (video frames, which come many times a second from every
// member, often several in a burst from one decoding thread) are handed over
// in batches: the first one that waits arms a timer of the kernel's for a
// short gathering time (kFrameGatherMs), and the bridge's thread wakes once
// for all that came by then. After a turn that ran paced items, the next
// batch is not handed over before kFramePaceMs have passed since that turn,
// so that the bridge's thread wakes at most once a pace for frames however
// they come. Any other item wakes it at once and takes the paced ones waiting
// before it along.
class Mailbox : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t kMaxQueued = 20000;
    static constexpr size_t kMaxControl = 1000;
    // About one refresh of a 60 Hz screen: a picture cannot show sooner.
    static constexpr int kFramePaceMs = 16;
    // Frames of one burst come within a fraction of this.
    static constexpr int kFrameGatherMs = 2;

    explicit Mailbox(QObject *parent = nullptr);
    ~Mailbox() override;
    // Any thread. A data item; `dropped` runs (on the posting thread) instead
    // of the item if the item is dropped to make room.
    void post(std::function<void()> item, std::function<void()> dropped = {});
    // Any thread. A paced data item (a video frame), otherwise as post.
    void postPaced(std::function<void()> item, std::function<void()> dropped = {});
    // Any thread. A control item; false only when kMaxControl control items
    // wait already (counted and logged like the drops).
    bool postControl(std::function<void()> item);
    // Data items dropped and control items refused so far.
    quint64 dropped() const { return m_dropped.load(); }
    quint64 refusedControl() const { return m_refusedControl.load(); }
    // The least time between two batches of paced items, and the time a batch
    // gathers; a pace of 0 hands each paced item over at once. Setting the
    // pace ends the current one. The bridge's thread, while nothing waits.
    void setFramePace(int ms);
    void setFrameGather(int ms);
    // Turns of the bridge's thread that ran items so far (bridge's thread).
    quint64 turns() const { return m_turns; }
    // True from a turn that ran paced items until the pace after it has
    // passed. Any thread.
    bool pacing() const;

private slots:
    void wakeRead();
    void gatherRead();

private:
    struct Item
    {
        std::function<void()> run;
        std::function<void()> dropped;
        bool control = false;
        bool paced = false;
    };
    using Clock = std::chrono::steady_clock;
    // Under m_lock: true when the caller must wake the bridge's thread; a
    // paced item that waits arms the gathering timer when it is not armed.
    bool pushLocked(Item item);
    // Under m_lock: arms the gathering timer for the time, or disarms it when
    // the time is zero.
    void armGatherLocked(Clock::time_point at);
    void postData(Item item);
    void wake();
    // gatherExpired: the gathering timer expired and woke this turn.
    void drain(bool gatherExpired);
    void logLosses();

    mutable std::mutex m_lock;
    std::deque<Item> m_items;
    size_t m_dataCount = 0;
    size_t m_controlCount = 0;
    bool m_wakePending = false;
    bool m_gatherArmed = false;
    // Paced items ran at m_paceStart: the next batch waits until the pace
    // after it has passed.
    bool m_pacing = false;
    Clock::time_point m_paceStart;
    Clock::duration m_pace = std::chrono::milliseconds(kFramePaceMs);
    Clock::duration m_gather = std::chrono::milliseconds(kFrameGatherMs);
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_refusedControl{0};
    // What the last log line reported (bridge's thread only).
    quint64 m_droppedLogged = 0;
    quint64 m_refusedLogged = 0;
    int m_wakeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    // The gathering timer (a timer descriptor on the steady clock).
    int m_gatherFd = -1;
    QSocketNotifier *m_gatherNotifier = nullptr;
    quint64 m_turns = 0;
};

} // namespace calyx
