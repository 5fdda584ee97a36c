#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QWidget>

class ABorderLabel;
class AGoldAddWidget;
class APngAnimationLabel;
class NormalAnswerCheckboxWidget;
class QPropertyAnimation;
class QStackedWidget;
class QTimer;

// The answer card of a vote or single-choice question: option letters over
// a nearly transparent layer, the answer posted to the school API, then the
// result page (correct, wrong or submitted, the gold earned and the run of
// correct answers), closed 3000 ms after the result movie has played.
class NormalAnswerWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 3000;
    static constexpr int kRewardDelayMs = 1000;

    explicit NormalAnswerWidget(QWidget *parent = nullptr);

    // True while the lesson runs; false after it and in replays.
    void setLive(bool live);
    void setInteractLogId(QString interactLogId);
    // The "data" object of the vote message: lays out the options.
    void setOption(QJsonValue data);
    bool isSubmitted() const { return m_submitted; }

    // The operator the answer goes through; the network centre's unless set.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

    NormalAnswerCheckboxWidget *optionPanel() const { return m_optionPanel; }
    QStackedWidget *pageStack() const { return m_pageStack; }
    QWidget *resultPage() const { return m_resultPage; }
    APngAnimationLabel *resultAnimation() const { return m_resultAnimation; }
    ABorderLabel *comboLabel() const { return m_comboLabel; }
    AGoldAddWidget *goldAdd() const { return m_goldAdd; }
    QPropertyAnimation *comboZoom() const { return m_comboZoom; }
    // Hides the card 3000 ms after the result movie or a failure.
    QTimer *closeTimer() const { return m_closeTimer; }
    // Starts the reward animations 1000 ms after the result shows.
    QTimer *rewardTimer() const { return m_rewardTimer; }
    int requestId() const { return m_requestId; }
    int resultKind() const { return m_resultKind; }
    int comboCount() const { return m_comboCount; }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    void signalComboChanged(int combo);

public slots:
    void onSubmitBtnClicked(QString answer);
    // The answer to this card's own request, and its failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUi();
    void submitQuesetionAnswer(QString answer);
    void showPage(QWidget *page);
    void showResult(int kind, int coins);
    void playRewardAnimations(int coins);
    void showToast(QString text);
    void fail();

    int m_requestId = -1;
    NormalAnswerCheckboxWidget *m_optionPanel = nullptr;
    KWORequestsUnderWay m_http;
    QMap<QString, QString> m_templates;
    bool m_live = false;
    QString m_interactLogId;
    bool m_replied = false;
    bool m_submitted = false;
    QStackedWidget *m_pageStack = nullptr;
    QWidget *m_resultPage = nullptr;
    APngAnimationLabel *m_resultAnimation = nullptr;
    ABorderLabel *m_comboLabel = nullptr;
    AGoldAddWidget *m_goldAdd = nullptr;
    QPropertyAnimation *m_goldSlide = nullptr;
    QPropertyAnimation *m_comboZoom = nullptr;
    int m_comboCount = 0;
    int m_resultKind = 0;
    int m_pendingCoins = 0;
    QTimer *m_closeTimer = nullptr;
    QTimer *m_rewardTimer = nullptr;
};
