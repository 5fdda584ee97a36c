#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects the Qt log messages written while it lives, from any thread, and
// passes each on to the handler that was installed before the first capture.
// Captures may be nested: each collects what is written while it lives.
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
    bool has(const QString &text) const { return !linesWith(text).isEmpty(); }
    int count(const QString &text) const { return linesWith(text).size(); }
    // Every line collected so far, one per line.
    QString text() const { return lines().join(QLatin1Char('\n')); }
    void clear();

private:
    // The message handler while a capture lives.
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_lines;
};

} // namespace testsupport
