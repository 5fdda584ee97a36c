#pragma once

#include <QObject>

#include <atomic>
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
class Mailbox : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t kMaxQueued = 20000;
  static constexpr size_t kMaxControl = 1000;

  explicit Mailbox(QObject* parent = nullptr);
  ~Mailbox() override;
  // Any thread. A data item; `dropped` runs (on the posting thread) instead
  // of the item if the item is dropped to make room.
  void post(std::function<void()> item, std::function<void()> dropped = {});
  // Any thread. A control item; false only when kMaxControl control items
  // wait already (counted and logged like the drops).
  bool postControl(std::function<void()> item);
  // Data items dropped and control items refused so far.
  quint64 dropped() const { return m_dropped.load(); }
  quint64 refusedControl() const { return m_refusedControl.load(); }

 private slots:
  void drain();

 private:
  struct Item {
    std::function<void()> run;
    std::function<void()> dropped;
    bool control = false;
  };
  // Under m_lock: true when the caller must wake the bridge's thread.
  bool pushLocked(Item item);
  void wake();
  void logLosses();

  std::mutex m_lock;
  std::deque<Item> m_items;
  size_t m_dataCount = 0;
  size_t m_controlCount = 0;
  bool m_wakePending = false;
  std::atomic<quint64> m_dropped{0};
  std::atomic<quint64> m_refusedControl{0};
  // What the last log line reported (bridge's thread only).
  quint64 m_droppedLogged = 0;
  quint64 m_refusedLogged = 0;
  int m_wakeFd = -1;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace calyx
