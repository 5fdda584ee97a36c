#include "CalyxDeliveryGate.h"

#include <QMetaObject>
#include <QObject>

namespace calyx {

void DeliveryGate::open() {
  ++m_epoch;
  m_open = true;
}

void DeliveryGate::close() {
  m_open = false;
  ++m_epoch;
}

quint64 DeliveryGate::ticket() const {
  if (!m_open.load()) return 0;
  return m_epoch.load();
}

bool DeliveryGate::valid(quint64 ticket) const {
  return ticket != 0 && m_open.load() && m_epoch.load() == ticket;
}

void DeliveryGate::post(QObject* target, std::function<void()> emitter) {
  const quint64 t = ticket();
  if (!t) return;
  QMetaObject::invokeMethod(
      target,
      [this, t, emitter = std::move(emitter)] {
        if (valid(t)) emitter();
      },
      Qt::QueuedConnection);
}

}  // namespace calyx
