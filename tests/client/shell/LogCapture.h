#pragma once

#include <QString>
#include <QStringList>

// Collects every Qt log message while it lives (one at a time per process).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines that contain text.
    QStringList linesWith(const QString &text) const;
};
