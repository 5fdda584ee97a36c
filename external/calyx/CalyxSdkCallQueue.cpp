#include "calyx/CalyxSdkCallQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>

namespace calyx {

SdkCallQueue::SdkCallQueue(QObject* parent) : QObject(parent) {
  // The bridge lives as long as the process: the application's end is the
  // last moment to join calls still running.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QObject::destroyed, this, [this] { wait(); }, Qt::DirectConnection);
}

SdkCallQueue::~SdkCallQueue() { wait(); }

void SdkCallQueue::post(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(std::move(call));
    if (m_running) return;
    m_running = true;
  }
  // A thread that found the queue empty is on its way out.
  if (m_thread.joinable()) m_thread.join();
  m_thread = std::thread([this] { run(); });
}

bool SdkCallQueue::idle() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return !m_running;
}

void SdkCallQueue::wait() {
  if (m_thread.joinable()) m_thread.join();
}

void SdkCallQueue::run() {
  pthread_setname_np(pthread_self(), "calyx-sdk-calls");
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_calls.empty()) {
        m_running = false;
        break;
      }
      call = std::move(m_calls.front());
      m_calls.pop_front();
    }
    call();
  }
  QMetaObject::invokeMethod(this, "reap", Qt::QueuedConnection);
}

void SdkCallQueue::reap() {
  // A later post may have started the thread again (after joining this
  // one), or a wait() joined it: then the queue is not dry or was drained
  // already.
  if (!idle()) return;
  wait();
  emit drained();
}

}  // namespace calyx
