#pragma once

// How long the GUI thread is kept from handling events by the calls run
// through the watchdog and by the work those calls leave queued for it.

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>

namespace calyxtest {

// A timer ticks on the GUI thread every few milliseconds while the watchdog
// watches (inside call() and waitUntil()); the longest stretch without a
// tick is the longest block. The time the thread spent waiting for a
// processor on a loaded machine is taken off each stretch: only time it ran
// or was blocked counts.
class GuiThreadWatchdog {
 public:
  GuiThreadWatchdog();

  // Runs the call on this (the GUI) thread, watched.
  void call(const QString& what, const std::function<void()>& run);
  // Handles events until `done` holds or the time is up, watched; the
  // stretches count against the last call.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

  qint64 longestMs() const { return m_longestMs; }
  // "Login" for a block inside that call, "after Login" for one in the
  // work it left queued.
  QString longestWhat() const { return m_longestWhat; }
  void reset();

 private:
  void arm(const QString& what);
  void mark();
  void disarm();
  // Nanoseconds this thread has waited for a processor; 0 when unknown.
  static qint64 runQueueWaitNs();

  QTimer m_ticks;
  QElapsedTimer m_clock;
  bool m_armed = false;
  qint64 m_lastNs = 0;
  qint64 m_lastWaitNs = 0;
  QString m_what;
  QString m_lastCall;
  qint64 m_longestMs = 0;
  QString m_longestWhat;
};

}  // namespace calyxtest
