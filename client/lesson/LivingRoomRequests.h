#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "services/KWORequestsUnderWay.h"

class IKWOHttpOperator;

// The school API requests of a live lesson. Each builds the common header and
// a body from application properties, the lesson-parameter JSON and its
// arguments, logs the body and posts both through the operator. The answers
// and failures of these requests alone come back through replies(); the
// lesson-parameter JSON is read where its owner keeps it.
class LivingRoomRequests
{
public:
    // `owner` names the sender in the request log.
    explicit LivingRoomRequests(const QJsonObject &livingParams, const char *owner = "LivingRoomController");

    // Not owned; without one nothing is sent.
    void setHttpOperator(IKWOHttpOperator *op) { m_underWay.setOperator(op); }

    // Tells the answers and failures of the requests sent here.
    KWORequestsUnderWay &replies() { return m_underWay; }
    // The requests under way answer nothing any more (their lesson is left).
    void forgetRequestsUnderWay() { m_underWay.clear(); }

    void getNormalLivingParams();
    void getRecordLivingParams();
    void getLivingStatusV2();
    // A past lesson's replay: its parameters and the student's marks.
    void getNormalReplayParams();
    // The request id that the reply carries as "replayId"; -1 when not sent.
    int getMarkListInfo();

    void getGroupStudent();
    void getGroupInitInfo();
    void getGroupSpeakResult();
    void getLikeCount();
    void getSignalPkResult(const QJsonValue &data);
    void getFinalPkResult();
    void getSpecialCourseStudentList();

    void getPraiseStatus();
    void getPraiseList();
    void getPraiseStar(int count);
    void getLocalComboData(const QString &logId, const QString &studentId);
    void getRankingCount(const QJsonObject &extra);

    void getEvaluationWidgetIsVisible();
    void getEvaluationLabel();
    void getVoiceTalkResult();

    // Hands-up and room moves. The hand goes to the lecturer's endpoint when
    // the application's "roomType" is 1, else to the assistant's.
    void studentHandsUp();
    void studentCancelHandsUp();
    void specialCourseStudentMicrophoneOpened(int approval);
    void switchLive(int switchMode);

    // Reports of the lesson's own progress.
    void reportEnterRoom();
    void reacquireInteractiveProblem();
    void saveTeacherEvaluation(const QJsonArray &evaluationList);
    void collectStatus(int status);
    void updateDiamonds();

private:
    // The praise log id is known; else the request (name) is not asked
    // for, with a log line (once for a polled one until a praise begins).
    bool hasPraiseLogId(const char *name, bool polled);
    // "roomId" of a sign object of the lesson JSON, as text.
    QString signRoomId(const char *signKey) const;
    // A key of the lesson JSON's class data, as text.
    QString classValue(const char *key) const;
    // The keys the group requests share: lesson, student, class, both
    // rooms and the group.
    QJsonObject groupBody() const;
    // The operator's request id; -1 when not sent.
    int post(const char *name, const QString &path, const QJsonObject &body, bool log = true);

    const QJsonObject &m_livingParams;
    const char *const m_owner;
    KWORequestsUnderWay m_underWay{nullptr, nullptr};
    // The skip of the polled praise star has been logged since the last
    // praise log id.
    bool m_praiseSkipTold = false;
};
