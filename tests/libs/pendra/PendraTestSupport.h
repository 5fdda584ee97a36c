#pragma once

#include <pendra/Pendra.h>

#include <QString>

#include "pendra/Manager.h"
#include "TempDir.h"

// Reaches the facade's manager, so that tests can shorten its intervals.
class PendraTestAccess
{
public:
    static pendra::Manager *manager(Pendra &facade) { return facade.m_manager; }
};

namespace pendratest {

constexpr qint64 kStart = 1700000000000;

// Whether this machine can play the test videos.
bool mediaAvailable();
// Writes a test video of the given length (whole seconds); its path.
QString writeVideo(const testsupport::TempDir &dir, const char *name, int seconds);

// A lesson of the given type with the ids the time check sends.
PendraParam lesson(int type, const QString &cw_url, const QString &cam_url = QString());

// Timed points: a kept classroom message (inner code 1000005) and a chat line.
PendraPoint votePoint(qint64 offsetMs, int innerCode = 1000005, int outerCode = 1000100);
PendraPoint chatPoint(qint64 offsetMs, const QString &text = QStringLiteral("hi"));

} // namespace pendratest
