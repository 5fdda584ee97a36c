#include "CalyxMailbox.h"

#include <QMetaObject>

namespace calyx {

Mailbox::Mailbox(QObject* parent) : QObject(parent) {}

bool Mailbox::post(std::function<void()> item) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_items.size() >= kMaxQueued) {
      ++m_refused;
      return false;
    }
    m_items.push_back(std::move(item));
    if (!m_wakePending) {
      m_wakePending = true;
      wake = true;
    }
  }
  if (wake) QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
  return true;
}

void Mailbox::drain() {
  std::deque<std::function<void()>> items;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    items.swap(m_items);
    m_wakePending = false;
  }
  for (auto& item : items) item();
}

}  // namespace calyx
