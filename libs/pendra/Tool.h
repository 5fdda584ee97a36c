#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace pendra {

// Prepares a lesson's timed points once (kept classroom messages, chat
// lines by second) and hands out what belongs to each second played. Lives
// in the point thread; reached through queued signals.
class Tool : public QObject
{
    Q_OBJECT

public:
    explicit Tool(QObject *parent = nullptr);

    // The classroom code inside a signalling point's JSON text (member "body",
    // a JSON text whose member "code" is the code); 0 on any error.
    static int GetBodyCode(const QString &text);
    // The point's second on the recording: (time - start) ms rounded to the
    // nearest second, halves up.
    static int PointSecond(qint64 time, qint64 start_time);

public slots:
    void OnFilterOriginalPoints();
    void OnSeekPendraMsg(int pos);

signals:
    void signal_filter_original_points_finished();
    void signal_update_im(QStringList ims);
    void signal_pendra_msg(long type, QString body);
};

} // namespace pendra
