#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

class APkEndWidget;
class APraiseWidget;
class EvaluationWidget;
class LivingRoomController;
class QWidget;
class ReportWidget;
class SettlementWidget;
class SignInWidget;

// The live classroom's boards over the room that the lesson's replies and
// the teacher's calls open: the sign-in card with its countdown, the praise
// board, the team PK result, the settlement of a speech (likes and
// diamonds), the teacher's evaluation and the student's report. It makes,
// fills, places and closes them on the pop-up parent, and owns the sign-in's
// countdown, which a leave stops. Everything runs on the GUI thread.
class LiveBoards : public QObject
{
    Q_OBJECT

public:
    // popupParent: the boards' parent; titleHeight: the title's band over
    // the evaluation.
    LiveBoards(QWidget *popupParent, int titleHeight, QObject *parent = nullptr);

    void setController(LivingRoomController *controller);

    SignInWidget *signIn() const;
    APraiseWidget *praise() const;
    APkEndWidget *pkEnd() const;
    SettlementWidget *settlement() const { return m_settlement; }
    EvaluationWidget *evaluation() const;
    ReportWidget *report() const;

    // The sign-in: its card until the sign-in's close time, a new one
    // restarting the countdown; the countdown's end closes a card still up.
    void showSign();
    void countDownEnded();
    // Closes and deletes the sign-in card.
    void closeSignIn();

    // The praise board of the skin (0 cartoon) over the video; with its list
    // asked for; the list's reply; its thumbs-up count.
    void openPraise(int skin, const QRect &video);
    void startPraiseList(int skin, const QRect &video);
    void receivePraiseList(const QJsonObject &json, int skin);
    void receiveThumbUpCount(const QJsonObject &objData);
    void closePraise();

    void receiveFinalPkResult(const QJsonObject &data);
    void closePkEnd();
    void receiveLikeCount(const QJsonObject &data);
    void showEvaluation(const QJsonObject &info);
    void hideEvaluation();
    void showReport(const QJsonObject &info);

    // The pop-up parent was resized: the boards that cover it follow.
    void fit(const QSize &size);
    // The video moved: the praise board follows it.
    void followVideo(const QRect &video);
    // The lesson was left: the sign-in's countdown stops.
    void stop() { m_signCountDown.stop(); }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    void toast(QString text);
    // A board is about to cover the room (the title goes out of the way),
    // and the vote statistics make way for it.
    void aboutToCover();
    void coversRoom();

private:
    friend class LivingRoomTestAccess;

    QWidget *m_popupParent = nullptr;
    int m_titleHeight = 0;
    QPointer<LivingRoomController> m_controller;
    QPointer<SignInWidget> m_signIn;
    // The running sign-in's close time (restarted by every sign-in).
    QTimer m_signCountDown;
    QPointer<APraiseWidget> m_praise;
    QPointer<APkEndWidget> m_pkEnd;
    SettlementWidget *m_settlement = nullptr;
    QPointer<EvaluationWidget> m_evaluation;
    QPointer<ReportWidget> m_report;
};
