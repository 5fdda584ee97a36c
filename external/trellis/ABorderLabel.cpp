/*
 * Shows one picture stretched over the whole widget, above the background of ABaseStyleWidget.
 * Loading a picture also sets the widget's size, either fixed or as a start, and sizeHint()
 * reports it to layouts.
 */
#include "trellis/ABorderLabel.h"

#include <QFileInfo>
#include <QPainter>

ABorderLabel::ABorderLabel(const QString &imagePath, bool fixSize, QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setImagePath(imagePath, fixSize);
}

QPixmap ABorderLabel::loadPicture(const QString &path)
{
    QPixmap pixmap(path);
    // Only a path without a suffix gets a second try: "img/frame" is also looked for as
    // "img/frame.png".
    if (pixmap.isNull() && QFileInfo(path).suffix().isEmpty())
        pixmap = QPixmap(path + ".png");
    return pixmap;
}

void ABorderLabel::setImagePath(const QString &imagePath, bool fixSize)
{
    m_path = imagePath;
    m_pixmap = loadPicture(imagePath);
    // A failed load still replaces the former picture: the size stays, and only the background is
    // drawn.
    if (m_pixmap.isNull()) {
        qWarning("ABorderLabel: picture %s cannot be read", qPrintable(imagePath));
    } else if (fixSize) {
        setFixedSize(m_pixmap.size());
    } else {
        resize(m_pixmap.size());
    }
    updateGeometry();
    update();
}

QSize ABorderLabel::sizeHint() const
{
    return m_pixmap.isNull() ? ABaseStyleWidget::sizeHint() : m_pixmap.size();
}

void ABorderLabel::paintEvent(QPaintEvent *event)
{
    ABaseStyleWidget::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_pixmap);
}
