#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;
class QTimer;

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
// member at times of their own) are handed over in batches: once the
// bridge's thread has run a paced item, the paced items of the next
// kFramePaceMs wait, and the first one after that wakes the thread, which
// runs all of them in one turn of its event loop, rather than waking for
// each. Any other item wakes it at once and takes the paced ones waiting
// before it along. When no more come, those waiting follow within twice
// the pace (a timer that only fires in a quiet spell, which ends the
// pacing: the next paced item wakes the thread at once).
class Mailbox : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t kMaxQueued = 20000;
  static constexpr size_t kMaxControl = 1000;
  // About one refresh of a 60 Hz screen: a picture cannot show sooner.
  static constexpr int kFramePaceMs = 16;

  explicit Mailbox(QObject* parent = nullptr);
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
  // The batching span of paced items; 0 hands each over at once. The
  // bridge's thread, while nothing waits.
  void setFramePace(int ms);
  // Turns of the bridge's thread that ran items so far (bridge's thread).
  quint64 turns() const { return m_turns; }
  // True while paced items wait for the pace timer rather than waking the
  // bridge's thread. Any thread.
  bool pacing() const;

 private slots:
  void drain();
  void paceEnded();

 private:
  struct Item {
    std::function<void()> run;
    std::function<void()> dropped;
    bool control = false;
    bool paced = false;
  };
  using Clock = std::chrono::steady_clock;
  // Under m_lock: true when the caller must wake the bridge's thread. A
  // paced item gives the time it came.
  bool pushLocked(Item item, const Clock::time_point* paced = nullptr);
  void postData(Item item, bool paced);
  void wake();
  void logLosses();

  mutable std::mutex m_lock;
  std::deque<Item> m_items;
  size_t m_dataCount = 0;
  size_t m_controlCount = 0;
  bool m_wakePending = false;
  // Paced items ran at m_paceStart: those of the pace after it wait
  // instead of waking the bridge's thread.
  bool m_pacing = false;
  Clock::time_point m_paceStart;
  Clock::duration m_pace = std::chrono::milliseconds(kFramePaceMs);
  std::atomic<quint64> m_dropped{0};
  std::atomic<quint64> m_refusedControl{0};
  // What the last log line reported (bridge's thread only).
  quint64 m_droppedLogged = 0;
  quint64 m_refusedLogged = 0;
  int m_wakeFd = -1;
  QSocketNotifier* m_notifier = nullptr;
  QTimer* m_paceTimer = nullptr;  // the quiet spell
  quint64 m_turns = 0;
};

}  // namespace calyx
