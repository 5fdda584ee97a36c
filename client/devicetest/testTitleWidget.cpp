/*
 * Paints a title bar and moves another window when the bar is dragged. The owner names that window
 * through set(); until then dragging does nothing. The close button only emits signalClosed, and
 * closing is left to whoever is connected.
 */
#include "devicetest/testTitleWidget.h"

#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

testTitleWidget::testTitleWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(434, 28);
    m_caption = new QLabel(QStringLiteral("设备检测"), this);
    m_caption->setGeometry(192, 6, 60, 18);
    m_caption->setStyleSheet(
        QStringLiteral("font-size:13px;font-weight:400;color:rgba(33,33,33,1);background-color:#FAFAFA;"));
    m_close = new QPushButton(this);
    m_close->setGeometry(408, 5, 20, 20);
    m_close->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_close->setFlat(true);
    m_close->setIcon(QIcon(QStringLiteral(":/images/close.png")));
    connect(m_close, &QPushButton::clicked, this, &testTitleWidget::signalClosed);
}

void testTitleWidget::set(QWidget *window)
{
    // Not owned: the window must outlive this bar or be replaced with null.
    m_window = window;
}

void testTitleWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect(), 3, 3);
    p.fillPath(path, QColor("#FAFAFA"));
}

void testTitleWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    // Screen coordinates, because the bar moves along with the window and local ones would shift
    // under the pointer.
    m_last = event->globalPos();
    QWidget::mousePressEvent(event);
}

void testTitleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_window && m_pressed) {
        // Moves by the step since the last event: from (500, 300) to (510, 295) shifts the window
        // by 10 and -5. m_last must then advance, or the same distance would be added again.
        m_window->move(m_window->pos() + (event->globalPos() - m_last));
        m_last = event->globalPos();
    }
    QWidget::mouseMoveEvent(event);
}

void testTitleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
