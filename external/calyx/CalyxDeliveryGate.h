#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace calyx {

class Mailbox;

// Decides whether an SDK event may still reach the client. SDK threads take
// a ticket when they copy an event out; the bridge's thread delivers the
// event only if the ticket is still valid. Closing (Leave, Logout, kick-off)
// or reopening (Join, Login) starts a new epoch, so events taken before
// that are dropped.
class DeliveryGate
{
public:
    void open();
    void close();
    bool isOpen() const { return m_open.load(); }
    // 0 while closed: nothing to deliver.
    quint64 ticket() const;
    bool valid(quint64 ticket) const;
    // From any thread: runs the emitter on the mailbox's thread if the gate
    // is open now and still in this epoch then; as a data item of the
    // mailbox, or as a control item (an answer to a call).
    void post(Mailbox &mailbox, std::function<void()> emitter);
    void postControl(Mailbox &mailbox, std::function<void()> emitter);

private:
    // The emitter bound to the current epoch; empty while closed.
    std::function<void()> gated(std::function<void()> emitter) const;

    std::atomic<bool> m_open{false};
    std::atomic<quint64> m_epoch{1};
};

} // namespace calyx
