#pragma once

#include <QWidget>

class AImageItem;
class QGraphicsScene;
class QGraphicsView;
class QPropertyAnimation;
class QTimeLine;

// A light picture that pulses in size and fades in and out in a 560 x 360
// graphics view.
class AColorLightWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AColorLightWidget(const QString &picturePath, QWidget *parent = nullptr);

    // 1 puts the light at (-29, 0), 2 at (29, 0); other values are ignored.
    void setDirection(int direction);
    void start();

    AImageItem *lightItem() const { return m_item; }
    QTimeLine *timeLine() const { return m_timeLine; }
    QPropertyAnimation *opacityAnimation() const { return m_opacity; }
    QGraphicsView *view() const { return m_view; }

signals:
    void finished();

private:
    QString m_path;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QTimeLine *m_timeLine;
    QPropertyAnimation *m_opacity;
    AImageItem *m_item;
};
