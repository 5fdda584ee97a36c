#pragma once

#include <QWidget>

class AnimationGraphicsLabel;
class APngAnimationLabel;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class RoundedApnganimationLabel;

// The curtain over the speaker's video area. Closed it shows the curtain
// picture; setCurtainState(0) plays the countdown, a white circle that
// swells and collapses into the centre, then the opening animation;
// setCurtainState(1) plays the closing animation.
class CurtainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CurtainWidget(QWidget *parent = nullptr);
    ~CurtainWidget() override;

    // 0 opens (countdown first), 1 closes; other values do nothing.
    void setCurtainState(int state);
    // Back to the closed picture with everything stopped.
    void resetCurtain();

    QStackedWidget *stack() const { return m_stack; }
    QLabel *curtainPicture() const { return m_picture; }
    QLabel *curtainTitle() const { return m_title; }
    APngAnimationLabel *countdown() const { return m_countdown; }
    AnimationGraphicsLabel *circle() const { return m_circle; }
    QPropertyAnimation *vanishAnimation() const { return m_vanish; }
    RoundedApnganimationLabel *openingAnimation() const { return m_opening; }
    RoundedApnganimationLabel *closingAnimation() const { return m_closing; }

signals:
    void countdownFinished();
    void openCurtainFinished();
    void closeCurtainFinished();

public slots:
    void countdownAPngAnimationFinished();
    void countdownVanishAnimationFinished();
    void openCurtainAnimationFinished();
    void closeCurtainAnimationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateVanishAnimation();

    QStackedWidget *m_stack = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_title = nullptr;
    APngAnimationLabel *m_countdown = nullptr;
    AnimationGraphicsLabel *m_circle = nullptr;
    QPropertyAnimation *m_vanish = nullptr;
    RoundedApnganimationLabel *m_opening = nullptr;
    RoundedApnganimationLabel *m_closing = nullptr;
};
