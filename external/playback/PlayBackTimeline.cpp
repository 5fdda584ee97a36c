/*
 * Turns recorded points into a sorted list and plays it out as the video moves. load() reads each
 * point, converts its wall-clock time to an offset from the video's start and sorts the entries by
 * offset. advanceTo() and seekTo() then walk that list with the shared index m_next, stopping at
 * the first entry past the position, so both depend on the sort. advanceTo() only goes forward;
 * seekTo() starts from the first entry again, which is how the video can move back.
 */
#include "playback/PlayBackTimeline.h"

#include "common/ClassroomCodeTable.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace playback {

namespace {

bool isClassroomMessageCode(int code)
{
    return ClassroomCodeTable::recordedAs(code, classroomrecording::Carrier);
}

// Message types that open an interaction the student can jump back to.
bool isInteraction(int code)
{
    return ClassroomCodeTable::recordedAs(code, classroomrecording::Marker);
}

QString timeText(qint64 seconds)
{
    // Hours appear only when there are some: 125 gives "02:05" and 3725 gives "01:02:05".
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h, 2, 10, QChar('0')).arg(ms) : ms;
}

// The point's offset from the start, within [0, span]; no arithmetic on the
// raw values can overflow.
qint64 offsetWithin(qint64 time, qint64 start, qint64 span)
{
    if (time <= start)
        return 0;
    // Unsigned subtraction gives the true distance even when it is too large for qint64, as with a
    // negative start and a huge time. With start 1000, time 5000 and span 3000, the offset 4000 is
    // cut to 3000.
    const quint64 offset = static_cast<quint64>(time) - static_cast<quint64>(start);
    return offset > static_cast<quint64>(span) ? span : static_cast<qint64>(offset);
}

// The media's length from its start and end; the largest length when the
// end is not after the start.
qint64 mediaSpan(qint64 start, qint64 end)
{
    // load()'s default endTime is the smallest qint64, so it is never after the start and leaves
    // the offsets without a practical upper limit.
    if (end <= start)
        return std::numeric_limits<qint64>::max();
    const quint64 span = static_cast<quint64>(end) - static_cast<quint64>(start);
    return span > static_cast<quint64>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                           : static_cast<qint64>(span);
}

} // namespace

PlayBackTimeline::PlayBackTimeline(QObject *parent)
    : QObject(parent)
{
}

int PlayBackTimeline::innerCode(const QString &json)
{
    const QJsonDocument outer = QJsonDocument::fromJson(json.toUtf8());
    if (!outer.isObject())
        return 0;
    // The body is JSON text inside a JSON string, so it needs a second parse. A missing body
    // becomes an empty text, which is no object and gives 0, as does a missing or non-numeric
    // code.
    const QJsonDocument inner = QJsonDocument::fromJson(
        outer.object().value(QStringLiteral("body")).toString().toUtf8());
    if (!inner.isObject())
        return 0;
    return inner.object().value(QStringLiteral("code")).toInt();
}

void PlayBackTimeline::load(qint64 startTime, const QList<PlayBackPoint> &points, qint64 endTime)
{
    clear();
    const qint64 span = mediaSpan(startTime, endTime);
    for (const PlayBackPoint &point : points) {
        // Only the first bar separates the code from the JSON; later bars belong to the message or
        // chat text.
        const int bar = point.content.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        bool isNumber = false;
        const int outer = point.content.left(bar).trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;

        Entry entry;
        entry.offsetMs = offsetWithin(point.time, startTime, span);
        entry.content = point.content;
        if (outer == kChatCode) {
            entry.chat = true;
        } else if (isClassroomMessageCode(outer)) {
            entry.code = innerCode(point.content.mid(bar + 1));
            if (entry.code == 0)
                continue;
        } else {
            continue;
        }
        m_entries.append(entry);
    }
    // Stable, so points with equal offsets keep their recorded order. This matters most for points
    // clamped to the start or the end, which all share one offset.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.offsetMs < b.offsetMs; });
}

void PlayBackTimeline::clear()
{
    m_entries.clear();
    m_next = 0;
    // Below any valid position, so that advanceTo(0) gets past its guard and hands out the entries
    // at offset 0.
    m_lastPosition = -1;
}

QJsonArray PlayBackTimeline::breakpoints() const
{
    QJsonArray result;
    for (const Entry &entry : m_entries) {
        if (entry.chat || !isInteraction(entry.code))
            continue;
        // Rounded down, so a jump lands at or just before the interaction: 61500 ms gives seekTime
        // 61 and showTime "01:01".
        const qint64 seconds = entry.offsetMs / 1000;
        result.append(QJsonObject{{QStringLiteral("msgType"), entry.code},
                                  {QStringLiteral("showTime"), timeText(seconds)},
                                  {QStringLiteral("seekTime"),
                                   static_cast<int>(std::min<qint64>(seconds, std::numeric_limits<int>::max()))}});
    }
    return result;
}

int PlayBackTimeline::chatCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.chat; }));
}

int PlayBackTimeline::messageCount() const
{
    return m_entries.size() - chatCount();
}

void PlayBackTimeline::advanceTo(qint64 positionMs)
{
    if (positionMs <= m_lastPosition)
        return;
    m_lastPosition = positionMs;
    // Chat lines that come out together go out in one list; a classroom
    // message keeps its place between them.
    QStringList chat;
    // With chat at 1000 and 2000, a message at 2500 and chat at 3000, advanceTo(3000) sends two
    // chat lines, the message, then one chat line.
    while (m_next < m_entries.size() && m_entries.at(m_next).offsetMs <= positionMs) {
        const Entry &entry = m_entries.at(m_next++);
        if (entry.chat) {
            chat.append(entry.content);
            continue;
        }
        if (!chat.isEmpty()) {
            emit chatLines(chat);
            chat.clear();
        }
        emit classroomMessage(entry.code, entry.content);
    }
    if (!chat.isEmpty())
        emit chatLines(chat);
}

void PlayBackTimeline::seekTo(qint64 positionMs)
{
    positionMs = std::max<qint64>(0, positionMs);
    emit chatCleared();
    QStringList chat;
    // Collecting from the first entry serves jumps both ways: the chat is rebuilt whole, and
    // entries after the new position are due again even if they were handed out before.
    m_next = 0;
    while (m_next < m_entries.size() && m_entries.at(m_next).offsetMs <= positionMs) {
        const Entry &entry = m_entries.at(m_next++);
        if (entry.chat)
            chat.append(entry.content);
    }
    // Set even when it is lower than before; otherwise advanceTo() would ignore the video until it
    // passed the old position.
    m_lastPosition = positionMs;
    if (!chat.isEmpty())
        emit chatLines(chat);
}

} // namespace playback
