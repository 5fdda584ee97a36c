/*
 * Draws a level as a row of rounded cells. setValue stores the number and asks for a repaint;
 * paintEvent lays down the full grey row and then paints green cells over its left part.
 */
#include "devicetest/VoiceProgressBar.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>

VoiceProgressBar::VoiceProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(314, 12);
    // Never started: the level comes from setValue only.
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &VoiceProgressBar::onTimeOut);
}

void VoiceProgressBar::setValue(float value)
{
    m_value = value;
    update();
}

void VoiceProgressBar::onTimeOut()
{
    const QTime now = QTime::currentTime();
    QRandomGenerator generator(static_cast<quint32>(now.second() * 1000 + now.msec()));
    m_value = static_cast<float>(generator.bounded(100));
    update();
}

void VoiceProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#E6E6E6"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(QColor("#E6E6E6"));
    for (int x = m_cellGap; x < m_barWidth; x += m_cellGap + m_cellWidth)
        p.drawRoundedRect(QRect(x, 0, m_cellWidth, m_cellHeight), 3, 3);

    const float range = m_maximum - m_minimum;
    // Turns the level into a pixel limit. A level of 50 gives 157, so the cells starting at 12, 30
    // and on to 156 turn green, nine of the 17. A level of 4 gives 12 and lights none, as the
    // first cell starts at 12.
    const int green = range > 0 ? static_cast<int>(m_value / range * m_barWidth) : 0;
    p.setPen(QPen(QColor("#15D494"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(QColor("#15D494"));
    for (int x = m_cellGap; x < green; x += m_cellGap + m_cellWidth)
        p.drawRoundedRect(QRect(x, 0, m_cellWidth, m_cellHeight), 3, 3);
}
