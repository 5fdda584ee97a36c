#include "CalyxMailbox.h"

#include <QDebug>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace calyx {

Mailbox::Mailbox(QObject* parent) : QObject(parent) {
  m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wakeFd >= 0) {
    m_notifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Mailbox::drain);
  }
  m_paceTimer = new QTimer(this);
  m_paceTimer->setSingleShot(true);
  m_paceTimer->setInterval(2 * kFramePaceMs);
  connect(m_paceTimer, &QTimer::timeout, this, &Mailbox::paceEnded);
}

Mailbox::~Mailbox() {
  delete m_notifier;
  m_notifier = nullptr;
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool Mailbox::pushLocked(Item item, const Clock::time_point* paced) {
  if (item.control)
    ++m_controlCount;
  else
    ++m_dataCount;
  m_items.push_back(std::move(item));
  if (m_wakePending || (paced && m_pacing && *paced - m_paceStart < m_pace)) return false;
  m_wakePending = true;
  return true;
}

void Mailbox::post(std::function<void()> item, std::function<void()> dropped) {
  postData(Item{std::move(item), std::move(dropped), false, false}, false);
}

void Mailbox::postPaced(std::function<void()> item, std::function<void()> dropped) {
  postData(Item{std::move(item), std::move(dropped), false, true}, true);
}

void Mailbox::postData(Item item, bool paced) {
  std::function<void()> gone;
  bool wakeNeeded = false;
  const Clock::time_point now = paced ? Clock::now() : Clock::time_point();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_dataCount >= kMaxQueued) {
      // The oldest data item: at most kMaxControl control items lie before it.
      auto it = m_items.begin();
      while (it != m_items.end() && it->control) ++it;
      if (it != m_items.end()) {
        gone = std::move(it->dropped);
        m_items.erase(it);
        --m_dataCount;
        ++m_dropped;
      }
    }
    wakeNeeded = pushLocked(std::move(item), paced ? &now : nullptr);
  }
  if (gone) gone();
  if (wakeNeeded) wake();
}

bool Mailbox::postControl(std::function<void()> item) {
  bool wakeNeeded = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_controlCount >= kMaxControl) {
      ++m_refusedControl;
      return false;
    }
    wakeNeeded = pushLocked(Item{std::move(item), {}, true, false});
  }
  if (wakeNeeded) wake();
  return true;
}

void Mailbox::wake() {
  if (m_wakeFd < 0) {
    // No event descriptor to be had: Qt's queued call carries the wake-up.
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
    return;
  }
  const std::uint64_t one = 1;
  ssize_t written;
  do {
    written = ::write(m_wakeFd, &one, sizeof one);
  } while (written < 0 && errno == EINTR);
  // EAGAIN only when the counter is full, which means a wake-up is pending.
}

void Mailbox::logLosses() {
  const quint64 dropped = m_dropped.load();
  const quint64 refused = m_refusedControl.load();
  if (dropped == m_droppedLogged && refused == m_refusedLogged) return;
  qWarning().nospace() << "CSDKManager: the GUI thread fell behind; " << dropped - m_droppedLogged
                       << " data events dropped (" << dropped << " in all), " << refused - m_refusedLogged
                       << " control events refused (" << refused << " in all)";
  m_droppedLogged = dropped;
  m_refusedLogged = refused;
}

void Mailbox::setFramePace(int ms) {
  const int pace = ms > 0 ? ms : 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pace = std::chrono::milliseconds(pace);
  }
  m_paceTimer->setInterval(2 * pace);
}

bool Mailbox::pacing() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_pacing;
}

void Mailbox::drain() {
  if (m_wakeFd >= 0) {
    std::uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
  std::deque<Item> items;
  bool paced = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    items.swap(m_items);
    m_dataCount = 0;
    m_controlCount = 0;
    m_wakePending = false;
    for (const Item& item : items) {
      if (item.paced) {
        paced = true;
        break;
      }
    }
    // The paced items of the next pace wait for the first one after it.
    if (paced && m_pace.count() > 0) {
      m_pacing = true;
      m_paceStart = Clock::now();
    } else {
      paced = false;
    }
  }
  // Restarted while paced items keep coming: it fires only after a quiet
  // spell, for those left waiting.
  if (paced) m_paceTimer->start();
  if (!items.empty()) ++m_turns;
  logLosses();
  for (auto& item : items) item.run();
}

void Mailbox::paceEnded() {
  bool waiting = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    waiting = !m_items.empty();
    // The next paced item wakes the bridge's thread itself.
    m_pacing = false;
  }
  if (waiting) drain();
}

}  // namespace calyx
