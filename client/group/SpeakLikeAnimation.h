#pragma once

#include <QTimer>
#include <QWidget>

class APngAnimationLabel;
class ARandomImageWidget;
class QLabel;

// The like control for the speaker's classmates: a thumbs-up the student
// presses, a counter bubble (up to 999) and rising praise pictures. Presses
// are collected and reported in one batch every 5000 ms while enabled.
class SpeakLikeAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ReportIntervalMs = 5000;
    static constexpr int CounterMax = 999;

    explicit SpeakLikeAnimation(QWidget *parent = nullptr);

    // True: counting starts from 0 and the batch timer runs. False: the
    // timer stops and pending likes are dropped without a report.
    void setLikeEnabled(bool enabled);

    int pendingLikes() const { return m_pending; }
    bool isReady() const { return m_ready; }
    const QTimer &reportTimer() const { return m_reportTimer; }
    QLabel *counter() const { return m_counter; }
    APngAnimationLabel *likeLabel() const { return m_likeLabel; }
    ARandomImageWidget *praiseImages() const { return m_praise; }

signals:
    void reportLikeCount(int count);
    void sigAddDot(QString et_event, QString value);

public slots:
    void likeAnimationLabelClicked();
    void likeAnimationFinished();
    void reportTimerTimeout();

private:
    ARandomImageWidget *m_praise = nullptr;
    APngAnimationLabel *m_likeLabel = nullptr;
    QLabel *m_counter = nullptr;
    QTimer m_reportTimer;
    int m_pending = 0;
    bool m_ready = true;
};
