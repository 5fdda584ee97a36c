/*
 * Puts the boards of a live lesson over the room when a reply or call comes in, and takes them
 * down again. Apart from the settlement, which is built hidden in the constructor and reused, a
 * board is created on demand and held in a QPointer, so one that is gone reads as null. Opening
 * removes the former board of its kind, emits the covering signals, then builds and fills the new
 * widget on the pop-up parent. What the student does on a board goes out through signals, to the
 * controller or to this object's own signals. The controller has to be set before a board opens,
 * because its connections are made at that moment.
 */
#include "livingroom/LiveBoards.h"

#include "common/AppPropertyKeys.h"
#include "common/WholeNumber.h"
#include "group/APkEndWidget.h"
#include "group/ReportWidget.h"
#include "group/SettlementWidget.h"
#include "interactions/ACartoonPraiseWidget.h"
#include "interactions/ANormalPraiseWidget.h"
#include "interactions/EvaluationWidget.h"
#include "interactions/LessonGold.h"
#include "interactions/SignInWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>

#include <limits>

using classroom::prop;

LiveBoards::LiveBoards(QWidget *popupParent, int titleHeight, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
    , m_titleHeight(titleHeight)
{
    // Made once here because fit() and receiveLikeCount() use it without testing for null.
    m_settlement = new SettlementWidget(m_popupParent);
    m_settlement->hide();
    // Single shot, so that one sign-in runs out once; a repeating timer would call
    // countDownEnded() again after each interval.
    m_signCountDown.setSingleShot(true);
    connect(&m_signCountDown, &QTimer::timeout, this, &LiveBoards::countDownEnded);
}

// Boards already open keep the connections they were made with; a controller set here serves the
// boards opened afterwards.
void LiveBoards::setController(LivingRoomController *controller)
{
    m_controller = controller;
}

// Defined here and not in the header, since turning a QPointer into a plain pointer needs the
// complete widget class, which the header only forward-declares.
SignInWidget *LiveBoards::signIn() const
{
    return m_signIn;
}

APraiseWidget *LiveBoards::praise() const
{
    return m_praise;
}

APkEndWidget *LiveBoards::pkEnd() const
{
    return m_pkEnd;
}

EvaluationWidget *LiveBoards::evaluation() const
{
    return m_evaluation;
}

ReportWidget *LiveBoards::report() const
{
    return m_report;
}

// Sign-in.

void LiveBoards::showSign()
{
    qInfo() << "onShowSign";
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"ryid", prop(kwo::appkey::RyId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_70"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    // The close time is in milliseconds since the epoch. 30000 ms ahead gives a 30000 ms
    // countdown; an unset property reads as 0, so the difference is negative and the method
    // returns, leaving an earlier card and its countdown as they were. QTimer takes an int, hence
    // the cap below: 3000000000 ms would not fit and becomes 2147483647.
    const qint64 remaining = qApp->property(kwo::appkey::SignCloseTime).toLongLong()
                             - QDateTime::currentMSecsSinceEpoch();
    if (remaining <= 0)
        return;
    // One countdown for the card of the moment: a new sign-in restarts it,
    // so an older sign-in's end never closes a newer card.
    m_signCountDown.start(int(qMin<qint64>(remaining, std::numeric_limits<int>::max())));

    // The earlier card goes before the signals, and the new card is created after them, so it
    // starts on top of its siblings in the pop-up parent.
    closeSignIn();
    emit aboutToCover();
    emit coversRoom();
    m_signIn = new SignInWidget(m_popupParent);
    m_signIn->setFixedSize(m_popupParent->size());
    connect(m_signIn, &SignInWidget::sigAddDot, this, &LiveBoards::sigAddDot);
    connect(m_signIn, &SignInWidget::signalUserKickOff, this, &LiveBoards::signalUserKickOff);
    m_signIn->move(0, 0);
    m_signIn->show();
}

// The toast is tied to a card still on screen: one that was closed, hidden or deleted before the
// time ran out ends without a message.
void LiveBoards::countDownEnded()
{
    if (!m_signIn || !m_signIn->isVisible())
        return;
    m_signIn->close();
    emit toast(QStringLiteral("错过签到时间啦"));
}

void LiveBoards::closeSignIn()
{
    if (!m_signIn)
        return;
    // The pointer is read again after close(), and deleting null does nothing, so a card that
    // vanishes while closing is harmless. The delete is immediate, so don't call this from a slot
    // that the card's own signal is running.
    m_signIn->close();
    delete m_signIn.data();
}

// Praise board.

void LiveBoards::openPraise(int skin, const QRect &video)
{
    emit coversRoom();
    // Deleting the old board emits its destroyed signal, which stops the controller's polling.
    // This has to come before the new board is connected, or the old one's end would stop the new
    // one's polling.
    delete m_praise.data();
    if (skin == 0)
        m_praise = new ACartoonPraiseWidget(m_popupParent);
    else
        m_praise = new ANormalPraiseWidget(m_popupParent);
    if (m_controller) {
        LivingRoomController *c = m_controller;
        connect(m_praise, &APraiseWidget::sigRetryClicked, c, &LivingRoomController::getPraiseList);
        connect(m_praise, &APraiseWidget::sigPraiseCountAdd, c, &LivingRoomController::getPraiseStar);
        connect(m_praise, &APraiseWidget::sigPraiseInterval, c, &LivingRoomController::startPraisePolling);
        // Tied to destruction and not to a button, so polling stops however the board goes, also
        // when its parent deletes it.
        connect(m_praise, &QObject::destroyed, c, &LivingRoomController::stopPraisePolling);
    }
    // The board is placed but not shown; it stays hidden until receivePraiseList() has something
    // to put on it.
    m_praise->setGeometry(video);
}

void LiveBoards::startPraiseList(int skin, const QRect &video)
{
    // The board comes first, because receivePraiseList() drops the list when there is no board to
    // take it.
    openPraise(skin, video);
    if (m_controller)
        m_controller->getPraiseList();
}

void LiveBoards::receivePraiseList(const QJsonObject &json, int skin)
{
    qInfo() << "LivingRoom::slotReceivePraiseList"
            << "success ==" << json.value(QStringLiteral("success")).toBool();
    if (m_praise) {
        if (json.value(QStringLiteral("success")).toBool()) {
            m_praise->setPraiseData(json.value(QStringLiteral("data")).toObject().toVariantMap());
            m_praise->showPraiseList();
        } else {
            m_praise->showRetryPage();
        }
        // A board is hidden just before its first reply. Later replies, from polling or a retry,
        // refresh it in place without playing the entrance again. Skin 1 appears at once, other
        // skins with the animation.
        if (m_praise->isHidden()) {
            if (skin == 1)
                m_praise->show();
            else
                m_praise->showWithAnimation();
        }
    }
    // The sign-in is bound to a deadline, so a card still up is put back above the praise board.
    if (m_signIn && m_signIn->isVisible())
        m_signIn->raise();
}

void LiveBoards::receiveThumbUpCount(const QJsonObject &objData)
{
    // The range check comes before the cast to int, so a huge count cannot wrap. A count of 12
    // gives 12; a reply without a usable count gives 0, which is still written to the board.
    const int count = int(
        kwo::WholeNumber::of(objData.value(QStringLiteral("data")).toObject().value(QStringLiteral("count")), 0,
                             std::numeric_limits<int>::max())
            .value_or(0));
    if (m_praise)
        m_praise->setThumbUpTotalCount(count);
}

// Also ends the polling, through the board's destroyed signal.
void LiveBoards::closePraise()
{
    delete m_praise.data();
}

// Team PK, settlement, evaluation and report.

void LiveBoards::receiveFinalPkResult(const QJsonObject &data)
{
    // Checked before the old board is deleted, so a failed reply leaves the result already on
    // screen.
    if (!data.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject result = data.value(QStringLiteral("data")).toObject();
    delete m_pkEnd.data();

    QVariantList teammates;
    if (m_controller) {
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (VideoUser *user : users) {
            // Leaves the other students' entries of type 2 in the own group. Of a group with the
            // local student, two others of type 2 and one user of another type, two entries
            // remain. Without a controller the list is empty and the result is shown all the same.
            if (!user || !user->isSameGroup() || user->getType() != 2 || user->isLocal())
                continue;
            QJsonObject info = user->getInfo();
            info.insert(QStringLiteral("isOnline"), user->isOnline());
            teammates << info.toVariantMap();
        }
    }
    emit aboutToCover();
    emit coversRoom();
    m_pkEnd = new APkEndWidget(m_popupParent);
    m_pkEnd->setGeometry(0, 0, m_popupParent->width(), m_popupParent->height());
    m_pkEnd->setStudentInfo(teammates);
    m_pkEnd->setPkResult(result.toVariantMap());
    m_pkEnd->show();
}

void LiveBoards::closePkEnd()
{
    delete m_pkEnd.data();
}

void LiveBoards::receiveLikeCount(const QJsonObject &data)
{
    qInfo().noquote() << "LivingRoom::slotReceiveLikeCount" << classroom::masked(data);
    if (!data.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject d = data.value(QStringLiteral("data")).toObject();
    // Counts read within range: the lesson's gold grows by at most what an
    // int holds, and a count that is no whole number counts as 0.
    const int likes = int(
        kwo::WholeNumber::of(d.value(QStringLiteral("likesCount")), 0, std::numeric_limits<int>::max()).value_or(0));
    const int diamonds = LessonGold::replyGain(d.value(QStringLiteral("diamondsCount")).toVariant(), "diamondsCount");
    // Every successful reply adds its diamonds to the lesson's gold, and the same number is then
    // shown on the settlement.
    LessonGold::add(diamonds);
    m_settlement->show();
    m_settlement->setFixedSize(m_popupParent->size());
    m_settlement->move(0, 0);
    // Built in the constructor, the settlement lies below boards created later until it is raised.
    m_settlement->raise();
    m_settlement->setLikeCount(likes);
    m_settlement->setDiamondCount(diamonds);
    m_settlement->startAnimation();
}

void LiveBoards::showEvaluation(const QJsonObject &info)
{
    qInfo().noquote() << "LivingRoom::slotShowEvaluationWidget" << classroom::masked(info);
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"teacherId", prop(kwo::appkey::TeacherId)},
                          {"tutorId", prop(kwo::appkey::TutorId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_161"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    // Deleting the old page also ends its link to the controller, so signalEvaluationFinished
    // reaches just the page of the moment.
    if (m_evaluation) {
        m_evaluation->close();
        delete m_evaluation.data();
    }
    emit aboutToCover();
    m_evaluation = new EvaluationWidget(m_popupParent);
    // The title with its back button lies over the card's top band.
    m_evaluation->setTopInset(m_titleHeight);
    m_evaluation->setFixedSize(m_popupParent->size());
    m_evaluation->move(0, 0);
    m_evaluation->setEvaluationInfo(info);
    connect(m_evaluation, &EvaluationWidget::sglAddDot, this, &LiveBoards::sigAddDot);
    if (m_controller) {
        connect(m_evaluation, &EvaluationWidget::signalSaveEvaluation, m_controller.data(),
                &LivingRoomController::saveTeacherEvaluation);
        // Saving goes out to the controller, and its finished signal turns this same page to the
        // finish page.
        connect(m_controller.data(), &LivingRoomController::signalEvaluationFinished, m_evaluation.data(),
                &EvaluationWidget::showFinishPage);
    }
    m_evaluation->show();
    m_evaluation->raise();
}

// Hides without deleting: the page keeps its state and connections until the next showEvaluation()
// replaces it.
void LiveBoards::hideEvaluation()
{
    if (m_evaluation)
        m_evaluation->hide();
}

void LiveBoards::showReport(const QJsonObject &info)
{
    qInfo().noquote() << "LivingRoom::slotShowReportWidget"
                      << "info ==" << classroom::masked(info);
    const QJsonObject dot{{"courseId", prop(kwo::appkey::CourseId)},
                          {"diyLessonId", prop(kwo::appkey::DiyLessonId)},
                          {"ryid", prop(kwo::appkey::RyId)}};
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_90"),
                   QString::fromUtf8(QJsonDocument(dot).toJson(QJsonDocument::Compact)));
    if (m_report) {
        // The order matters for the dots: one sent while closing is still passed on, one sent
        // during the deletion no longer is.
        m_report->close();
        disconnect(m_report, &ReportWidget::sigAddDot, this, &LiveBoards::sigAddDot);
        delete m_report.data();
    }
    emit aboutToCover();
    m_report = new ReportWidget(m_popupParent);
    // The report goes out through the lesson's own operator, as the rest of
    // the lesson's requests.
    if (m_controller && m_controller->httpOperator())
        m_report->setHttpOperator(m_controller->httpOperator());
    connect(m_report, &ReportWidget::sigAddDot, this, &LiveBoards::sigAddDot);
    connect(m_report, &ReportWidget::signalUserKickOff, this, &LiveBoards::signalUserKickOff);
    connect(m_report, &ReportWidget::signalShowToast, this, &LiveBoards::toast);
    m_report->setFixedSize(m_popupParent->size());
    m_report->move(0, 0);
    // The selector matches the object name, so the background and rounded corners don't spread to
    // the child widgets.
    m_report->setStyleSheet(QStringLiteral("QWidget#report{background:rgba(0, 0, 0, 0.7);border-radius:16px;}"));
    m_report->updateCheckBtnText(info.value(QStringLiteral("reportInfo")).toObject());
    m_report->setReportStudentId(classroom::asText(info.value(QStringLiteral("qvzStudentId"))));
    // Going through QVariant lets the number 1 or the text "true" count as true; QJsonValue's own
    // toBool() would give false for both.
    m_report->setSpeakMode(info.value(QStringLiteral("speakMode")).toVariant().toBool());
    m_report->show();
}

// The boards have fixed sizes and don't follow the parent by themselves. The praise board is
// absent here because it is bound to the video's rectangle, which followVideo() handles.
void LiveBoards::fit(const QSize &size)
{
    if (m_report) {
        m_report->setFixedSize(size);
        m_report->move(0, 0);
    }
    if (m_evaluation) {
        m_evaluation->setFixedSize(size);
        m_evaluation->move(0, 0);
    }
    if (m_signIn) {
        m_signIn->setFixedSize(size);
        m_signIn->move(0, 0);
    }
    m_settlement->setFixedSize(size);
    m_settlement->move(0, 0);
    if (m_pkEnd)
        m_pkEnd->setGeometry(0, 0, size.width(), size.height());
}

void LiveBoards::followVideo(const QRect &video)
{
    if (m_praise)
        m_praise->setGeometry(video);
}
