/*
 * Draws a round spot as a styled square child kept centred. setRadius only sizes the outer square;
 * resizeEvent derives radius and disc from that width, so geometry animations take the same path.
 */
#include "group/AnimationGraphicsLabel.h"

#include <QResizeEvent>

AnimationGraphicsLabel::AnimationGraphicsLabel(QWidget *parent)
    : QWidget(parent)
    , m_disc(new QWidget(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_disc->setAttribute(Qt::WA_StyledBackground);
    setRadius(m_radius);
}

void AnimationGraphicsLabel::setColor(const QString &color)
{
    m_color = QColor(color);
    m_disc->setStyleSheet(
        QStringLiteral("QWidget{background-color:qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,"
                       "stop:0 %1, stop:0.99 %2, stop:1 transparent)}")
            .arg(color, color));
}

void AnimationGraphicsLabel::setRadius(int radius)
{
    m_radius = radius;
    // For radius 62 the side is int(136.4) = 136; the resize event works back to int(136 / 2.2) =
    // 61, so the stored radius can end one below the one asked for.
    const int side = int(radius * 2.2);
    resize(side, side);
}

void AnimationGraphicsLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_radius = int(event->size().width() / 2.2);
    m_disc->setFixedSize(2 * m_radius, 2 * m_radius);
    m_disc->move((width() - m_disc->width()) / 2, (height() - m_disc->height()) / 2);
}
