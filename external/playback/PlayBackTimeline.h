#pragma once

#include <QJsonArray>
#include <QList>
#include <QObject>

#include <limits>
#include <QString>
#include <QStringList>
#include <QVector>

#include "playback/PlayBackPoint.h"

namespace playback {

// The recorded classroom messages and chat lines of one lesson, placed on
// the video's timeline. The player tells it where the video is; it hands out
// each point once, when the video passes the point's time.
//
// A point's content is "<outer code>|<json>". The outer codes that the list of
// classroom codes (common/ClassroomCode.h) uses as carriers, 1000100 to
// 1000102, carry a classroom message: the JSON object's "body" is a string holding
// the message itself, whose "code" is the message type. Outer code 2020201
// is a chat line. Other points, and points that cannot be read, are dropped.
class PlayBackTimeline : public QObject
{
    Q_OBJECT

public:
    static constexpr int kChatCode = 2020201;

    explicit PlayBackTimeline(QObject *parent = nullptr);

    // Replaces the points; startTime is the wall-clock time (ms since the
    // epoch) of the video's position 0, endTime that of its end (ignored when
    // not after startTime). Points before the start count as position 0,
    // points after the end as the end, whatever their values.
    void load(qint64 startTime, const QList<PlayBackPoint> &points,
              qint64 endTime = std::numeric_limits<qint64>::min());
    void clear();

    // The classroom interactions of the lesson (votes, red packets, exercises,
    // course recommendations) in time order, each as {"msgType": code,
    // "showTime": "mm:ss" or "hh:mm:ss", "seekTime": seconds}.
    QJsonArray breakpoints() const;
    int chatCount() const;
    int messageCount() const;

    // The video played on to positionMs: hands out every point up to it that
    // was not handed out yet. A position behind the last one does nothing.
    void advanceTo(qint64 positionMs);
    // The video jumped to positionMs: clears the chat, hands out the whole chat
    // up to that position in one list and skips the classroom messages up to
    // it (their moment has passed).
    void seekTo(qint64 positionMs);

    // The message type inside a classroom message point's JSON text; 0 when
    // the text cannot be read.
    static int innerCode(const QString &json);

signals:
    void chatCleared();
    void chatLines(QStringList lines);
    void classroomMessage(long type, QString body);

private:
    struct Entry
    {
        qint64 offsetMs = 0;
        bool chat = false;
        int code = 0; // message type of a classroom message
        QString content;
    };

    QVector<Entry> m_entries; // by offset, then by point order
    int m_next = 0;           // first entry not handed out yet
    qint64 m_lastPosition = -1;
};

} // namespace playback
