#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

// The statistics of a finished vote: the correct answer, the student's own
// answer coloured by whether it was right, and one bar per option with its
// share of the votes. It asks the school API for them and shows itself only
// when they arrive; it closes itself 10000 ms later or by its button.
class VoteResultWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 10000;
    // Bars drawn at most, whatever the reply holds.
    static constexpr int kMaxOptions = 26;

    explicit VoteResultWidget(QWidget *parent = nullptr);

    void setMyChoiceVisible(bool visible);
    // Posts the statistics request of the vote.
    void getVoteResult(QString pushLogId);

    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

    // "正确答案：" and the correct answer in green.
    QLabel *correctChoiceLabel() const { return m_correctChoiceLabel; }
    QLabel *correctChoiceValue() const { return m_correctChoiceValue; }
    // "我的答案：" and the student's answer in its colour, or "我未选择".
    QLabel *myChoiceLabel() const { return m_myChoiceLabel; }
    QLabel *myChoiceValue() const { return m_myChoiceValue; }
    QHBoxLayout *barLayout() const { return m_barLayout; }
    QTimer *closeTimer() const { return m_closeTimer; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void signalUserKickOff(QString errorCode);

public slots:
    // The answer to this board's own statistics request, and its failure.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

private:
    void initUi();
    void showStatistics(const QJsonObject &data);

    QLabel *m_correctChoiceLabel = nullptr;
    QLabel *m_correctChoiceValue = nullptr;
    QLabel *m_myChoiceLabel = nullptr;
    QLabel *m_myChoiceValue = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QTimer *m_closeTimer = nullptr;
    QPushButton *m_closeButton = nullptr;
    KWORequestsUnderWay m_http;
    bool m_myChoiceVisible = true;
    // The board shows the first statistics it was given, and no later ones.
    bool m_statisticsShown = false;
};
