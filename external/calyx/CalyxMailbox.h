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
// enters Qt (no event or event-list memory of Qt's crosses threads). At most
// kMaxQueued items wait: more are refused, so a stalled GUI thread never
// piles events up without bound.
class Mailbox : public QObject {
  Q_OBJECT

 public:
  static constexpr size_t kMaxQueued = 20000;

  explicit Mailbox(QObject* parent = nullptr);
  ~Mailbox() override;
  // Any thread. False when the item was refused (the queue is full).
  bool post(std::function<void()> item);
  quint64 refused() const { return m_refused.load(); }

 private slots:
  void drain();

 private:
  void wake();

  std::mutex m_lock;
  std::deque<std::function<void()>> m_items;
  bool m_wakePending = false;
  std::atomic<quint64> m_refused{0};
  int m_wakeFd = -1;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace calyx
