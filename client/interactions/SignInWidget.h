#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// The sign-in card: a sign page with one button over the dimmed classroom;
// every click posts the sign request, and a successful reply shows the
// "签到成功" page with the gold earned. It closes itself 3000 ms after a
// reply or a failure.
class SignInWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 3000;

    explicit SignInWidget(QWidget *parent = nullptr);

    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

    QStackedWidget *pageStack() const { return m_pageStack; }
    QWidget *signPage() const { return m_signPage; }
    QWidget *signSucceedPage() const { return m_signSucceedPage; }
    QLabel *coinsLabel() const { return m_coinsLabel; }
    QPushButton *signButton() const { return m_signButton; }
    QTimer *closeTimer() const { return m_closeTimer; }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);

public slots:
    void signInBtnClicked();
    // The answer to this card's own sign request, and its failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initSignPage();
    void initSignSucceedPage();
    void showToast(QString text);

    QWidget *m_signPage = nullptr;
    QWidget *m_signSucceedPage = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QLabel *m_coinsLabel = nullptr;
    QPushButton *m_signButton = nullptr;
    QTimer *m_closeTimer = nullptr;
    KWORequestsUnderWay m_http;
};
