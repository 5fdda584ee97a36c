#include "calyx/CalyxMailbox.h"

#include <QDebug>
#include <QMetaObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace calyx {

namespace {
// Reads a descriptor's counter, so that it is no longer readable; true when
// it had counted something (for a timer: it expired since it was set).
bool clearCounter(int fd)
{
    std::uint64_t count = 0;
    ssize_t got;
    do {
        got = ::read(fd, &count, sizeof count);
    } while (got < 0 && errno == EINTR);
    return got == sizeof count && count > 0;
}
} // namespace

Mailbox::Mailbox(QObject *parent)
    : QObject(parent)
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd >= 0) {
        m_notifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Mailbox::wakeRead);
    }
    // The steady clock is the monotonic one here.
    m_gatherFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_gatherFd >= 0) {
        m_gatherNotifier = new QSocketNotifier(m_gatherFd, QSocketNotifier::Read, this);
        connect(m_gatherNotifier, &QSocketNotifier::activated, this, &Mailbox::gatherRead);
    }
}

Mailbox::~Mailbox()
{
    delete m_notifier;
    m_notifier = nullptr;
    delete m_gatherNotifier;
    m_gatherNotifier = nullptr;
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_gatherFd >= 0)
        ::close(m_gatherFd);
}

void Mailbox::armGatherLocked(Clock::time_point at)
{
    // A zero setting disarms; a time on the steady clock is never zero.
    itimerspec when{};
    const bool arm = at != Clock::time_point();
    if (arm) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
        when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    const bool set = ::timerfd_settime(m_gatherFd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
    m_gatherArmed = arm && set;
}

bool Mailbox::pushLocked(Item item)
{
    const bool paced = item.paced;
    if (item.control)
        ++m_controlCount;
    else
        ++m_dataCount;
    m_items.push_back(std::move(item));
    if (m_wakePending)
        return false;
    if (paced && m_pace.count() > 0 && m_gatherFd >= 0) {
        if (m_gatherArmed)
            return false;
        Clock::time_point at = Clock::now() + m_gather;
        if (m_pacing)
            at = std::max(at, m_paceStart + m_pace);
        armGatherLocked(at);
        if (m_gatherArmed)
            return false;
    }
    m_wakePending = true;
    return true;
}

void Mailbox::post(std::function<void()> item, std::function<void()> dropped)
{
    postData(Item{std::move(item), std::move(dropped), false, false});
}

void Mailbox::postPaced(std::function<void()> item, std::function<void()> dropped)
{
    postData(Item{std::move(item), std::move(dropped), false, true});
}

void Mailbox::postData(Item item)
{
    std::function<void()> gone;
    bool wakeNeeded = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_dataCount >= kMaxQueued) {
            // The oldest data item: at most kMaxControl control items lie before it.
            auto it = m_items.begin();
            while (it != m_items.end() && it->control)
                ++it;
            if (it != m_items.end()) {
                gone = std::move(it->dropped);
                m_items.erase(it);
                --m_dataCount;
                ++m_dropped;
            }
        }
        wakeNeeded = pushLocked(std::move(item));
    }
    if (gone)
        gone();
    if (wakeNeeded)
        wake();
}

bool Mailbox::postControl(std::function<void()> item)
{
    bool wakeNeeded = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_controlCount >= kMaxControl) {
            ++m_refusedControl;
            return false;
        }
        wakeNeeded = pushLocked(Item{std::move(item), {}, true, false});
    }
    if (wakeNeeded)
        wake();
    return true;
}

void Mailbox::wake()
{
    if (m_wakeFd < 0) {
        // No event descriptor to be had: Qt's queued call carries the wake-up.
        QMetaObject::invokeMethod(
            this, [this] { drain(false); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t one = 1;
    ssize_t written;
    do {
        written = ::write(m_wakeFd, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
    // EAGAIN only when the counter is full, which means a wake-up is pending.
}

void Mailbox::logLosses()
{
    const quint64 dropped = m_dropped.load();
    const quint64 refused = m_refusedControl.load();
    if (dropped == m_droppedLogged && refused == m_refusedLogged)
        return;
    qWarning().nospace() << "CSDKManager: the GUI thread fell behind; " << dropped - m_droppedLogged
                         << " data events dropped (" << dropped << " in all), " << refused - m_refusedLogged
                         << " control events refused (" << refused << " in all)";
    m_droppedLogged = dropped;
    m_refusedLogged = refused;
}

void Mailbox::setFramePace(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pace = std::chrono::milliseconds(ms > 0 ? ms : 0);
    m_pacing = false;
}

void Mailbox::setFrameGather(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_gather = std::chrono::milliseconds(ms > 0 ? ms : 0);
}

bool Mailbox::pacing() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pacing && Clock::now() - m_paceStart < m_pace;
}

void Mailbox::wakeRead()
{
    clearCounter(m_wakeFd);
    drain(false);
}

void Mailbox::gatherRead()
{
    // An expired timer is disarmed already (it has no interval): the turn
    // need not disarm it again, one call fewer a batch.
    drain(clearCounter(m_gatherFd));
}

void Mailbox::drain(bool gatherExpired)
{
    std::deque<Item> items;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        items.swap(m_items);
        m_dataCount = 0;
        m_controlCount = 0;
        m_wakePending = false;
        // Whatever the gathering timer waited for goes now. Only this thread
        // clears m_gatherArmed, and a poster arms the timer only while it is
        // clear, so an expiry read here is that of the timer now set.
        if (m_gatherArmed) {
            if (gatherExpired)
                m_gatherArmed = false;
            else
                armGatherLocked(Clock::time_point());
        }
        const bool paced = std::any_of(items.begin(), items.end(), [](const Item &item) { return item.paced; });
        if (paced && m_pace.count() > 0) {
            m_pacing = true;
            m_paceStart = Clock::now();
        }
    }
    if (!items.empty())
        ++m_turns;
    logLosses();
    for (auto &item : items)
        item.run();
}

} // namespace calyx
