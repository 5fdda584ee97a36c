#pragma once

#include <QAbstractAnimation>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// Shows a snapshot of another widget at an animated opacity (1 to 0 over
// 1000 ms unless changed); used to fade pages in and out.
class TweenedAnimation : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double widgetOpacity READ widgetOpacity WRITE setWidgetOpacity)
public:
    explicit TweenedAnimation(QWidget *parent = nullptr);
    ~TweenedAnimation() override;

    void setTargetWidget(QWidget *target);
    QWidget *targetWidget() const { return m_target; }
    // Takes a fresh snapshot, starts the fade and hides the target.
    void start();
    void setDuration(int ms);
    void setStartValue(const QVariant &value);
    void setEndValue(const QVariant &value);

    double widgetOpacity() const { return m_opacity; }
    bool setWidgetOpacity(double opacity);
    QPropertyAnimation *opacityAnimation() const { return m_animation; }
    const QPixmap &snapshot() const { return m_snapshot; }

signals:
    void finished();
    void stateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State oldState);
    void currentLoopChanged(int currentLoop);
    void directionChanged(QAbstractAnimation::Direction);
    void valueChanged(QVariant value);

private:
    void takeSnapshot();

    QPixmap m_snapshot;
    double m_opacity = 1.0;
    QLabel *m_label;
    QPropertyAnimation *m_animation;
    QPointer<QWidget> m_target;
};
