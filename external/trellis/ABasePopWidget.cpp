/*
 * Draws a popup as a rounded panel with a triangular pointer on one edge. The constructor reserves
 * a strip of PointerHeight along that edge, so m_content covers the panel alone. paintEvent()
 * takes the panel from m_content's geometry and draws the pointer into the strip. Callers fill the
 * panel through addContentLayout().
 */
#include "trellis/ABasePopWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ABasePopWidget::ABasePopWidget(QWidget *parent, Qt::Alignment pointerEdge, int pointerOffset)
    : PopupWidget(parent)
    , m_edge(pointerEdge)
    , m_offset(pointerOffset)
    , m_background(0, 0, 0, 178)
{
    // Lets what lies behind show through outside the rounded corners and beside the pointer.
    setAttribute(Qt::WA_TranslucentBackground);
    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(0);
    const int h = PointerHeight;
    m_outer->setContentsMargins(m_edge & Qt::AlignLeft ? h : 0, m_edge & Qt::AlignTop ? h : 0,
                                m_edge & Qt::AlignRight ? h : 0, m_edge & Qt::AlignBottom ? h : 0);
    m_content = new QWidget(this);
    m_content->setObjectName("popContent");
    // The selector names this one object, so the transparent background does not spread to the
    // widgets inside it.
    m_content->setStyleSheet("QWidget#popContent{background:transparent;}");
    m_outer->addWidget(m_content);
}

void ABasePopWidget::addContentLayout(QLayout *layout)
{
    if (!layout)
        return;
    // Qt refuses a second layout while one is installed, so the old one goes first. Its widgets
    // are not deleted with it and remain children of m_content.
    delete m_content->layout();
    m_content->setLayout(layout);
}

void ABasePopWidget::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ABasePopWidget::paintEvent(QPaintEvent *event)
{
    PopupWidget::paintEvent(event);
    const QRect panel = m_content->geometry();
    QPainterPath path;
    path.addRoundedRect(panel, 8, 8);

    const bool horizontalEdge = (m_edge & (Qt::AlignTop | Qt::AlignBottom)) != 0;
    const int length = horizontalEdge ? panel.width() : panel.height();
    // A negative offset centres the pointer; any other is the distance from the panel's left or
    // top end to the pointer's near side.
    int centre = m_offset < 0 ? length / 2 : m_offset + PointerWidth / 2;
    // Keeps the whole base on the panel: if PointerWidth were 20, a panel 100 long would allow 10
    // to 90. The qMax keeps the upper bound from falling below the lower one on a panel shorter
    // than the pointer.
    centre = qBound(PointerWidth / 2, centre, qMax(PointerWidth / 2, length - PointerWidth / 2));
    QPolygonF pointer;
    const qreal half = PointerWidth / 2.0;
    if (m_edge & Qt::AlignTop) {
        const qreal x = panel.left() + centre;
        pointer << QPointF(x - half, panel.top()) << QPointF(x, panel.top() - PointerHeight)
                << QPointF(x + half, panel.top());
    } else if (m_edge & Qt::AlignBottom) {
        const qreal x = panel.left() + centre;
        // QRect::bottom() is the last row inside the panel, so the edge itself lies one further;
        // the same goes for right() below.
        pointer << QPointF(x - half, panel.bottom() + 1) << QPointF(x, panel.bottom() + 1 + PointerHeight)
                << QPointF(x + half, panel.bottom() + 1);
    } else if (m_edge & Qt::AlignLeft) {
        const qreal y = panel.top() + centre;
        pointer << QPointF(panel.left(), y - half) << QPointF(panel.left() - PointerHeight, y)
                << QPointF(panel.left(), y + half);
    } else if (m_edge & Qt::AlignRight) {
        const qreal y = panel.top() + centre;
        pointer << QPointF(panel.right() + 1, y - half) << QPointF(panel.right() + 1 + PointerHeight, y)
                << QPointF(panel.right() + 1, y + half);
    }
    if (!pointer.isEmpty()) {
        QPainterPath tip;
        tip.addPolygon(pointer);
        // Joined into one outline and filled once, so the translucent colour shows no seam between
        // pointer and panel.
        path = path.united(tip);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, m_background);
}
