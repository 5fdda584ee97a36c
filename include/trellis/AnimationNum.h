#pragma once

#include "trellis/trellis_global.h"

#include <QWidget>

class QVariantAnimation;

// A number that counts from the value on show to the value set by setNum,
// popping slightly larger while it runs.
class TRELLIS_EXPORT AnimationNum : public QWidget
{
    Q_OBJECT
public:
    explicit AnimationNum(QWidget *parent = nullptr);

    void setNum(int num);
    int num() const { return m_target; }
    int shownNum() const { return m_shown; }
    void startAnimation();
    void setDuration(int ms);

signals:
    void sigAnimationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_target = 0;
    int m_shown = 0;
    int m_from = 0;
    qreal m_scale = 1.0;
    QVariantAnimation *m_animation;
};
