/*
 * Draws a push button from pictures: a normal one plus optional hover, pressed, checked and
 * disabled variants found by name suffix. setImagePrefix loads all five, and paintEvent picks one
 * from the button's current state. Without a normal picture, both the size hint and the painting
 * fall back to a plain QPushButton.
 */
#include "trellis/AImageButton.h"

#include <QPainter>

namespace {

// Drops the suffix in any letter case, so "ok.PNG" and "ok" lead to the same prefix and the
// variant names can be built from either.
QString withoutPngSuffix(const QString &path)
{
    return path.endsWith(".png", Qt::CaseInsensitive) ? path.left(path.size() - 4) : path;
}

} // namespace

AImageButton::AImageButton(const QString &imagePrefix, QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setImagePrefix(imagePrefix);
}

void AImageButton::setImagePrefix(const QString &imagePrefix)
{
    m_prefix = withoutPngSuffix(imagePrefix);
    m_normal = QPixmap(m_prefix + ".png");
    if (m_normal.isNull())
        qWarning("AImageButton: picture %s.png cannot be read", qPrintable(m_prefix));
    // Needs m_normal to be loaded already: a missing variant becomes a copy of it, so paintEvent
    // need not check the variants.
    auto variant = [this](const char *suffix) {
        QPixmap pixmap(m_prefix + suffix);
        return pixmap.isNull() ? m_normal : pixmap;
    };
    m_hover = variant("_hover.png");
    m_pressed = variant("_pressed.png");
    m_checked = variant("_checked.png");
    m_disabled = variant("_disabled.png");
    if (!m_normal.isNull())
        resize(m_normal.size());
    updateGeometry();
    update();
}

QSize AImageButton::sizeHint() const
{
    return m_normal.isNull() ? QPushButton::sizeHint() : m_normal.size();
}

void AImageButton::paintEvent(QPaintEvent *event)
{
    if (m_normal.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    const QPixmap *pixmap = &m_normal;
    // The order is the priority: a disabled button ignores the mouse, and a checked one shows no
    // hover picture.
    if (!isEnabled())
        pixmap = &m_disabled;
    else if (isDown())
        pixmap = &m_pressed;
    else if (isChecked())
        pixmap = &m_checked;
    else if (m_hovered)
        pixmap = &m_hover;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), *pixmap);
}

void AImageButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void AImageButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}
