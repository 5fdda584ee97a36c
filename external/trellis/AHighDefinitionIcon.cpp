#include "AHighDefinitionIcon.h"

#include <QPainter>
#include <QPainterPath>

AHighDefinitionIcon::AHighDefinitionIcon(QWidget *parent)
    : QLabel(parent)
{
}

bool AHighDefinitionIcon::setIconInfo(const QString &path, const QSize &size, int radius)
{
    const QPixmap source(path);
    if (source.isNull() || size.width() < 1 || size.height() < 1) {
        qWarning("AHighDefinitionIcon: picture %s cannot be shown", qPrintable(path));
        return false;
    }
    m_path = path;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size * ratio;
    QPixmap target(pixels);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius * ratio, radius * ratio);
        painter.setClipPath(clip);
        painter.drawPixmap(target.rect(), source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    target.setDevicePixelRatio(ratio);
    setPixmap(target);
    return true;
}
