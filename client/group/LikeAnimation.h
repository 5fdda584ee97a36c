#pragma once

#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

// The like icon a teammate tile shows for two seconds when that teammate
// receives a like. It also holds three small hearts with a six-step fade
// (heartTimeout), which the icon itself does not run.
class LikeAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit LikeAnimation(QWidget *parent = nullptr);

    // Shows the icon and (re)starts the two-second period.
    void play();

    const QTimer &timer() const { return m_timer; }
    int step() const { return m_step; }
    void setStep(int step) { m_step = step; }
    // Opacity of heart 1, 2 or 3.
    qreal heartOpacity(int heart) const;

public slots:
    void heartTimeout();

private:
    void setHearts(qreal first, qreal second, qreal third);

    QLabel *m_like;
    QLabel *m_hearts[3];
    QGraphicsOpacityEffect *m_effects[3];
    QTimer m_timer;
    int m_step = 0;
};
