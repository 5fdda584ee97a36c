#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

namespace updater {

// The updater's log: every Qt message goes to "./log/<name>/<start time>.log"
// (UTF-8, one record per message) and is echoed on standard error. The
// messages of the start before the log's name is known (the roll-back of an
// interrupted installation) are echoed at once and kept, up to kHeldRecords,
// and written first once the log is opened: this updater's own choice, where
// such lines could as well be dropped, so that no roll-back goes unlogged.
class Log : public QObject
{
    Q_OBJECT
public:
    static Log *instance();
    static constexpr int kHeldRecords = 10000;

    // Names the log, opens this run's file and starts writing.
    void init(const QString &name);
    void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // One record's text without its end, e.g. "[Debug File: Line:0 Func: Time:12:00:05]abc".
    static QString record(QtMsgType type, const QMessageLogContext &context, const QString &text, const QString &time);

    ~Log() override;

private:
    Log();
    void openFile();
    void removeOldLogs();

    QFile m_file;
    QString m_name = QStringLiteral("qrt_app");
    bool m_enabled = false;
    QStringList m_held;
    int m_heldDropped = 0;
};

// The Qt message handler of the updater.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

} // namespace updater
