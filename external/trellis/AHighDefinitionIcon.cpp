/*
 * Shows a picture with rounded corners that stays sharp on high-density screens, by building the
 * pixmap in device pixels and then marking it with the screen's ratio. If the picture cannot be
 * used, setIconInfo() returns false and the former one stays.
 */
#include "trellis/AHighDefinitionIcon.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

AHighDefinitionIcon::AHighDefinitionIcon(QWidget *parent)
    : QLabel(parent)
{
}

bool AHighDefinitionIcon::setIconInfo(const QString &path, const QSize &size, int radius)
{
    const qreal ratio = devicePixelRatioF();
    // A size of 32 x 32 at ratio 2 needs 64 x 64 pixels.
    const QSize pixels = size * ratio;
    // The picture's size is read first, and it is decoded at the size it is
    // shown at, so that a huge picture never fills the memory.
    QImageReader reader(path);
    const QSize sourceSize = reader.size();
    // Multiplied in 64 bits, as a forged 65536 x 65536 would overflow an int. A picture whose size
    // cannot be read beforehand is refused as well.
    const bool fits = sourceSize.isValid() && qint64(sourceSize.width()) * sourceSize.height() <= kMaxPixels;
    if (fits && !pixels.isEmpty())
        reader.setScaledSize(pixels);
    const QImage source = fits && !pixels.isEmpty() ? reader.read() : QImage();
    if (source.isNull()) {
        qWarning("AHighDefinitionIcon: picture %s cannot be shown", qPrintable(path));
        return false;
    }
    m_path = path;
    QPixmap target(pixels);
    target.fill(Qt::transparent);
    {
        // The painter has to end before the pixmap is handed on, hence the block.
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * ratio, radius * ratio);
        painter.setClipPath(clip);
        painter.drawImage(target.rect(), source);
    }
    // Set only now, because the painting above works in device pixels, with the radius scaled to
    // match.
    target.setDevicePixelRatio(ratio);
    setPixmap(target);
    return true;
}
