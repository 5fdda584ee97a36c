#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

class QObject;

namespace calyx {

// Decides whether an SDK event may still reach the client. SDK threads take
// a ticket when they copy an event out; the bridge's thread delivers the
// event only if the ticket is still valid. Closing (Leave, Logout, kick-off)
// or reopening (Join, Login) starts a new epoch, so events taken before
// that are dropped.
class DeliveryGate {
 public:
  void open();
  void close();
  bool isOpen() const { return m_open.load(); }
  // 0 while closed: nothing to deliver.
  quint64 ticket() const;
  bool valid(quint64 ticket) const;
  // From any thread: runs the emitter on the target's thread, queued, if
  // the gate is open now and still in this epoch then.
  void post(QObject* target, std::function<void()> emitter);

 private:
  std::atomic<bool> m_open{false};
  std::atomic<quint64> m_epoch{1};
};

}  // namespace calyx
