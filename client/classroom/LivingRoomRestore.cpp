// The classroom window's state restore on entry: a student who joins a
// running lesson gets the chat mute, the praise status and the link-mic
// values of the lesson's live status.
#include "LivingRoom.h"

#include "AVideoLinkMicWidget.h"
#include "LivingRoomController.h"
#include "VideoUser.h"

#include <LogMask.h>

#include <QApplication>
#include <QDebug>
#include <QJsonDocument>

namespace {

qint64 asInteger(const QJsonValue &value)
{
    return value.toVariant().toLongLong();
}

// The link-mic map of a room from its link-mic object and key prefix
// ("lecturer" or "assistant").
QVariantMap linkmicMap(const QJsonObject &linkmic, const QString &prefix, qint64 *logId, qint64 *studentId)
{
    *logId = asInteger(linkmic.value(prefix + QStringLiteral("LinkmicLogId")));
    *studentId = asInteger(linkmic.value(prefix + QStringLiteral("LinkmicStudentId")));
    return QVariantMap{{"linkmicLogId", QString::number(*logId)},
                       {"linkmicStatus", linkmic.value(prefix + QStringLiteral("LinkmicStatus")).toVariant().toInt()},
                       {"qvzStudentId", *studentId},
                       {"studentName", linkmic.value(prefix + QStringLiteral("LinkmicStudentName")).toVariant().toString()}};
}

} // namespace

void LivingRoom::showLivingRoom()
{
    m_roomActive = true;
    qInfo().noquote() << "m_livingParams =="
                      << QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(m_livingParams)).toJson(QJsonDocument::Compact));
    const QJsonObject status = m_livingParams.value(QStringLiteral("livingStatus")).toObject();
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    const bool studentMuted =
        status.value(QStringLiteral("studentInfoDto")).toObject().value(QStringLiteral("muteStatus")).toBool();
    qint64 linkmicLogId = 0;
    qint64 linkmicStudentId = 0;
    QVariantMap map;

    const bool lecturerRoom = qApp->property("roomType").toInt() == 1;
    const QJsonObject room = status
                                 .value(lecturerRoom ? QStringLiteral("studentLecturerRoomStatus")
                                                     : QStringLiteral("studentAssistantRoomStatus"))
                                 .toObject();
    if (studentMuted || room.value(QStringLiteral("teacherRoomMuteStatus")).toBool())
        muteIM(true, false);
    restoreRunningInteractions(room, lecturerRoom);
    if (lecturerRoom)
        map = linkmicMap(room.value(QStringLiteral("lecturerLinkmic")).toObject(), QStringLiteral("lecturer"),
                         &linkmicLogId, &linkmicStudentId);
    else
        map = linkmicMap(room.value(QStringLiteral("assistantLinkmic")).toObject(), QStringLiteral("assistant"),
                         &linkmicLogId, &linkmicStudentId);
    if (lesson.value(QStringLiteral("liveSignShow")).toBool())
        qInfo() << "LivingRoom::showLivingRoom" << "sign-in open";
    if (m_controller)
        m_controller->getPraiseStatus();
    qApp->setProperty("linkmicLogId", QString::number(linkmicLogId));
    qApp->setProperty("linkmicStudentId", QString::number(linkmicStudentId));
    restoreLinkmicState(map);
}

// The running interactions (question, vote, game, voice talk, ranking,
// course recommendation, homework, sign-in) are reopened by their handlers,
// which come with the classroom signalling dispatch; until then the restore
// only logs that one runs.
void LivingRoom::restoreRunningInteractions(const QJsonObject &room, bool lecturerRoom)
{
    const QJsonObject interact = room.value(QStringLiteral("interactStatus")).toObject();
    qInfo() << "LivingRoom::restoreRunningInteractions" << "lecturerRoom ==" << lecturerRoom << "interactType =="
            << interact.value(QStringLiteral("interactType")).toVariant().toInt();
}

// Opening or closing the link-mic pop-up for a running link-mic comes with
// the link-mic handlers; an on-stage member whose stream is there is bound.
void LivingRoom::restoreLinkmicState(const QVariantMap &map)
{
    qInfo() << "LivingRoom::restoreLinkmicState" << "linkmicLogId ==" << map.value(QStringLiteral("linkmicLogId"))
            << "linkmicStatus ==" << map.value(QStringLiteral("linkmicStatus"));
    VideoUser *linkmic = m_controller ? m_controller->getLinkmicUser() : nullptr;
    if (linkmic && linkmic->hasVideoStream() && m_linkMicWidget)
        m_linkMicWidget->setVideoUser(linkmic);
}
