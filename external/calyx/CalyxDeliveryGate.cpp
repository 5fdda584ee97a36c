/*
 * Stamps an emitter with the current epoch when it is posted and checks that stamp again when it
 * runs, so one queued before a close or reopen does nothing.
 */
#include "calyx/CalyxDeliveryGate.h"

#include "calyx/CalyxMailbox.h"

namespace calyx {

void DeliveryGate::open()
{
    // Counting before opening means a thread that sees the gate open reads the new epoch too: from
    // 1, open, close, open give 2, 3, 4.
    ++m_epoch;
    m_open = true;
}

void DeliveryGate::close()
{
    m_open = false;
    ++m_epoch;
}

quint64 DeliveryGate::ticket() const
{
    if (!m_open.load())
        return 0;
    return m_epoch.load();
}

bool DeliveryGate::valid(quint64 ticket) const
{
    return ticket != 0 && m_open.load() && m_epoch.load() == ticket;
}

std::function<void()> DeliveryGate::gated(std::function<void()> emitter) const
{
    const quint64 t = ticket();
    if (!t)
        return {};
    // The item holds a bare pointer to the gate, which must outlive it.
    return [this, t, emitter = std::move(emitter)] {
        if (valid(t))
            emitter();
    };
}

void DeliveryGate::post(Mailbox &mailbox, std::function<void()> emitter)
{
    if (auto item = gated(std::move(emitter)))
        mailbox.post(std::move(item));
}

void DeliveryGate::postControl(Mailbox &mailbox, std::function<void()> emitter)
{
    if (auto item = gated(std::move(emitter)))
        mailbox.postControl(std::move(item));
}

} // namespace calyx
