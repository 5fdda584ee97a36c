#pragma once

#include <QFile>
#include <QObject>
#include <QString>

namespace updater {

// The updater's log: every Qt message goes to "./log/<name>/<start time>.log"
// (UTF-8, one record per message) and is echoed on standard error.
class Log : public QObject
{
    Q_OBJECT
public:
    static Log *instance();

    // Names the log, opens this run's file and starts writing.
    void init(const QString &name);
    void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // One record's text without its end, e.g. "[Debug File: Line:0 Func: Time:12:00:05]abc".
    static QString record(QtMsgType type, const QMessageLogContext &context, const QString &text,
                          const QString &time);

    ~Log() override;

private:
    Log();
    void openFile();
    void removeOldLogs();

    QFile m_file;
    QString m_name = QStringLiteral("qrt_app");
    bool m_enabled = false;
};

// The Qt message handler of the updater.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

} // namespace updater
