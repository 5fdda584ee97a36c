/*
 * Swaps in a Qt message handler that appends to a static list, and puts the former handler back on
 * destruction. The handler is a plain function, so all instances share the list, and constructing
 * one empties it.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the Qt log messages written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const { return messages(); }
    QString text() const { return messages().join(QLatin1Char('\n')); }

private:
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    // Messages are kept here and not passed on to the former handler.
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message) { messages() << message; }

    QtMessageHandler m_previous = nullptr;
};
