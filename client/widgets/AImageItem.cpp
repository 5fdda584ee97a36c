/*
 * Paints a pixmap around the item's origin, so a scale or rotation applied to the item works about
 * the picture's centre.
 */
#include "widgets/AImageItem.h"

#include <QPainter>

AImageItem::AImageItem(const QString &path, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , m_pixmap(path)
{
}

// A picture 5 px wide spans -2 to 3.
QRectF AImageItem::boundingRect() const
{
    // Whole-number halves keep an odd-sized picture on whole pixels.
    return QRectF(-(m_pixmap.width() / 2), -(m_pixmap.height() / 2), m_pixmap.width(), m_pixmap.height());
}

void AImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    painter->drawPixmap(boundingRect().topLeft(), m_pixmap);
}
