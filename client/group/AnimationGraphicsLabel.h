#pragma once

#include <QColor>
#include <QWidget>

// A round spot: a disc of 2 x radius with a soft transparent rim, centred
// in a square of radius x 2.2. Resizing the square resizes the disc, so it
// follows a geometry animation.
class AnimationGraphicsLabel : public QWidget
{
    Q_OBJECT
public:
    explicit AnimationGraphicsLabel(QWidget *parent = nullptr);

    void setColor(const QString &color);
    void setRadius(int radius);

    int radius() const { return m_radius; }
    QColor color() const { return m_color; }
    QWidget *disc() const { return m_disc; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_radius = 10;
    QColor m_color = QColor(255, 0, 0);
    QWidget *m_disc;
};
