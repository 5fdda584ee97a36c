#include "CalyxMailbox.h"

#include <QMetaObject>
#include <QSocketNotifier>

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
}

Mailbox::~Mailbox() {
  delete m_notifier;
  m_notifier = nullptr;
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool Mailbox::post(std::function<void()> item) {
  bool wakeNeeded = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_items.size() >= kMaxQueued) {
      ++m_refused;
      return false;
    }
    m_items.push_back(std::move(item));
    if (!m_wakePending) {
      m_wakePending = true;
      wakeNeeded = true;
    }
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

void Mailbox::drain() {
  if (m_wakeFd >= 0) {
    std::uint64_t count = 0;
    while (::read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
  std::deque<std::function<void()>> items;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    items.swap(m_items);
    m_wakePending = false;
  }
  for (auto& item : items) item();
}

}  // namespace calyx
