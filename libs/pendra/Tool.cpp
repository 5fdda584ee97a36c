#include "pendra/Tool.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

#include "common/ClassroomCodeTable.h"
#include "pendra/PDRParam.h"
#include "rysignal/RySignalTypes.h"

namespace pendra {

namespace {
bool isSignallingCode(int code)
{
    return ClassroomCodeTable::recordedAs(code, classroomrecording::Carrier);
}

bool isKeptMessageCode(int code)
{
    return ClassroomCodeTable::recordedAs(code, classroomrecording::Lesson);
}

bool parseObject(const QString &text, QJsonObject *object)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug().noquote() << QStringLiteral("json error. %1").arg(text);
        return false;
    }
    *object = doc.object();
    return true;
}
} // namespace

Tool::Tool(QObject *parent)
    : QObject(parent)
{
}

int Tool::GetBodyCode(const QString &text)
{
    QJsonObject outer;
    if (!parseObject(text, &outer))
        return 0;
    QJsonObject inner;
    if (!parseObject(outer.value(QStringLiteral("body")).toString(), &inner))
        return 0;
    return inner.value(QStringLiteral("code")).toInt();
}

int Tool::PointSecond(qint64 time, qint64 start_time)
{
    // In whole milliseconds, the halves rounded up. The difference is taken in
    // 128 bits, so that no time overflows it: a point far before the start
    // stays before it (and never comes out), one far after it stays after.
    // The second is held to the range of an int.
    const __int128 offset = static_cast<__int128>(time) - start_time + 500;
    __int128 second = offset / 1000;
    if (offset % 1000 < 0)
        --second;
    if (second > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (second < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(second);
}

void Tool::OnFilterOriginalPoints()
{
    PDRParam *store = PDRParam::getInstance();
    const PDRParam::Snapshot lesson = store->snapshot();
    PendraMsgList msgs;
    ImsBySecond ims;
    for (const PendraPoint &point : lesson.points) {
        const QStringList parts = point.content.split(QLatin1Char('|'));
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const int code = parts.at(0).toInt(&ok, 10);
        if (!ok)
            continue;
        const int second = PointSecond(point.time, lesson.param.start_time);
        if (isSignallingCode(code)) {
            const int inner = GetBodyCode(parts.at(1));
            if (isKeptMessageCode(inner))
                msgs.append({second, point.time, inner, point.content});
        } else if (code == RYL::RY_SIGNAL_CHAT_MESSAGE_TYPE) {
            ims[second].append(point.content);
        }
    }
    // A result for a lesson that was left or replaced meanwhile is dropped.
    if (store->setPrepared(lesson.lesson, msgs, ims))
        emit signal_filter_original_points_finished();
}

void Tool::OnSeekPendraMsg(int pos)
{
    PDRParam *store = PDRParam::getInstance();
    const ImsBySecond ims = store->imsBySecond();
    const auto chat = ims.constFind(pos);
    if (chat != ims.constEnd())
        emit signal_update_im(chat.value());
    for (const PendraMsg &msg : store->pendraMsgs()) {
        if (msg.second == pos)
            emit signal_pendra_msg(msg.code, msg.content);
    }
}

} // namespace pendra
