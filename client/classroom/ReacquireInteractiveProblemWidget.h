#pragma once

#include <trellis/PopupWidget.h>

#include <QTimer>

class QLabel;
class QPushButton;
class QStackedWidget;

// The popup under the title bar's reacquire button: one action that asks for
// the current interactive question again, then closes and blocks the next
// request for five seconds with a countdown ("重试(5s)" ... "重试(1s)").
class ReacquireInteractiveProblemWidget : public PopupWidget
{
    Q_OBJECT

public:
    static constexpr int CountdownSeconds = 5;
    static constexpr int TickMs = 1000;

    explicit ReacquireInteractiveProblemWidget(QWidget *parent = nullptr);

    // The support telephone number of the help line.
    void setSupportPhone(const QString &phone);

    QPushButton *retryButton() const { return m_retry; }
    QLabel *countdownLabel() const { return m_countdownLabel; }
    QStackedWidget *stack() const { return m_stack; }
    QLabel *helpLabel() const { return m_help; }
    QTimer *countdownTimer() { return &m_timer; }

signals:
    void signalReacquireInteractiveProblem();

public slots:
    // One tick of the countdown.
    void reacquireProble();

private:
    void setupUi();
    void onRetryClicked();
    void showCountdown();

    QPushButton *m_retry = nullptr;
    QLabel *m_countdownLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_help = nullptr;
    QTimer m_timer;
    qint8 m_countdown = CountdownSeconds;
};
