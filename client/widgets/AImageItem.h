#pragma once

#include <QGraphicsItem>
#include <QPixmap>

// A graphics item that draws its picture centred on the item's position.
class AImageItem : public QGraphicsItem
{
public:
    explicit AImageItem(const QString &path, QGraphicsItem *parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    const QPixmap &pixmap() const { return m_pixmap; }

private:
    QPixmap m_pixmap;
};
