// The classroom window's state restore on entry: a student who joins a
// running lesson gets the chat mute, the running interactions, the sign-in,
// the praise status and the link-mic of the lesson's live status back.
#include "livingroom/LivingRoom.h"

#include "interactions/AVideoLinkMicWidget.h"
#include "interactions/CheckInteractiveProblemWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "livingroom/LiveBoards.h"
#include "livingroom/LiveExercises.h"
#include "livingroom/LiveLinkMic.h"
#include "livingroom/LiveWebPages.h"
#include "group/APkEndWidget.h"

#include <common/AppPropertyKeys.h>
#include <common/LogMask.h>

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
    return QVariantMap{
        {"linkmicLogId", QString::number(*logId)},
        {"linkmicStatus", classroom::countOf(linkmic.value(prefix + QStringLiteral("LinkmicStatus")))},
        {"qvzStudentId", *studentId},
        {"studentName", linkmic.value(prefix + QStringLiteral("LinkmicStudentName")).toVariant().toString()}};
}

// The exercise of a room's interact status as the exercise handlers take
// it (the online address only for a pushed exercise); its log id and the
// exercise are kept in the properties.
QJsonObject restoredExercise(const QJsonObject &interact, bool withUrl)
{
    const auto intOf = [&interact](const char *key) { return classroom::countOf(interact.value(QLatin1String(key))); };
    const QString logId = classroom::asText(interact.value(QStringLiteral("teachingExerciseLogId")));
    QJsonObject data{{"exciseId", intOf("interactId")},
                     {"exciseLogId", logId},
                     {"interactType", intOf("interactType")},
                     {"source", intOf("source")}};
    if (withUrl)
        data.insert(QStringLiteral("onlineUrl"), classroom::asText(interact.value(QStringLiteral("onlineUrl"))));
    qApp->setProperty(kwo::appkey::ExciseLogId, logId);
    data.insert(QStringLiteral("layoutId"), intOf("layoutId"));
    data.insert(QStringLiteral("topicType"), intOf("topicType"));
    qApp->setProperty(kwo::appkey::ExerciseInfo, QVariant::fromValue(data));
    return data;
}

} // namespace

void LivingRoom::showLivingRoom()
{
    m_roomActive = true;
    qInfo().noquote() << "m_livingParams =="
                      << QString::fromUtf8(
                             QJsonDocument(kwo::LogMask::mask(m_livingParams)).toJson(QJsonDocument::Compact));
    const QJsonObject status = m_livingParams.value(QStringLiteral("livingStatus")).toObject();
    const QJsonObject lesson = m_livingParams.value(QStringLiteral("courseLessonDto")).toObject();
    const bool studentMuted =
        status.value(QStringLiteral("studentInfoDto")).toObject().value(QStringLiteral("muteStatus")).toBool();
    qint64 linkmicLogId = 0;
    qint64 linkmicStudentId = 0;
    QVariantMap map;

    const bool lecturerRoom = qApp->property(kwo::appkey::RoomType).toInt() == 1;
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
        m_boards->showSign();
    if (m_controller)
        m_controller->getPraiseStatus();
    qApp->setProperty(kwo::appkey::LinkmicLogId, QString::number(linkmicLogId));
    qApp->setProperty(kwo::appkey::LinkmicStudentId, QString::number(linkmicStudentId));
    m_linkMic->restore(map);
}

// The running interactions of the student's room are reopened by the
// handlers their messages would have called: in the lecturer room the vote,
// the exercise or game, the voice talk's check notice, the ranking and the
// course recommendation; in the assistant room the homework.
void LivingRoom::restoreRunningInteractions(const QJsonObject &room, bool lecturerRoom)
{
    if (!lecturerRoom) {
        const QJsonObject homework = room.value(QStringLiteral("assistantPushHomework")).toObject();
        if (asInteger(homework.value(QStringLiteral("pushHomeworkLogId"))) != 0)
            m_pages->startHomework(QJsonObject(), m_boards->pkEnd());
        return;
    }
    const QJsonObject interact = room.value(QStringLiteral("interactStatus")).toObject();
    const bool exerciseOn = interact.value(QStringLiteral("teacherRoomExerciseStatus")).toBool();
    const bool voiceTalkOn = interact.value(QStringLiteral("voiceTalkExerciseStatus")).toBool();
    const QJsonValue type = interact.value(QStringLiteral("interactType"));
    const int interactType = classroom::countOf(type);
    const QString logId = classroom::asText(interact.value(QStringLiteral("teachingExerciseLogId")));
    const auto intOf = [&interact](const char *key) { return classroom::countOf(interact.value(QLatin1String(key))); };
    qInfo() << "LivingRoom::restoreRunningInteractions"
            << "interactType ==" << interactType << "exercise ==" << exerciseOn << "voiceTalk ==" << voiceTalkOn;

    if (exerciseOn && type.isDouble() && type.toDouble() == 1) {
        onVoteStart(QJsonObject{{"questionId", classroom::asText(interact.value(QStringLiteral("interactId")))},
                                {"interactLogId", logId},
                                {"interactType", interactType},
                                {"templateCode", classroom::asText(interact.value(QStringLiteral("templateCode")))}});
        qApp->setProperty(kwo::appkey::InteractiveLogId, logId);
        qApp->setProperty(kwo::appkey::InteractiveEnd, false);
    } else if (exerciseOn && type.isDouble() && type.toDouble() == 2) {
        const QJsonObject data = restoredExercise(interact, true);
        if (intOf("source") == 4) {
            // A game the student already answered stays closed.
            if (intOf("answered") != 1)
                m_pages->showGame(data);
        } else {
            slotShowEserciseSend(data, true, true);
        }
    } else if (!exerciseOn && voiceTalkOn && interactType == 2) {
        // The notice of a voice talk under way, over the bottom of the video.
        m_exercises->placeCheckNotice(true);
        if (qApp->property(kwo::appkey::CourseTypeFlag).toInt() == 1)
            m_exercises->checkNotice()->show();
        restoredExercise(interact, false);
        qApp->setProperty(kwo::appkey::InteractiveLogId, logId);
        qApp->setProperty(kwo::appkey::InteractiveEnd, false);
    }

    if (interactType == 9)
        m_pages->startInteractList(QJsonObject{{"rankingType", intOf("rankingType")}});
    const QString recommend = classroom::asText(
        room.value(QStringLiteral("lecturerRecommend")).toObject().value(QStringLiteral("teacherRecommendLogId")));
    if (!recommend.isEmpty() && recommend != QLatin1String("0"))
        showCourseRecommend(QVariantMap{{"logId", recommend}});
}
