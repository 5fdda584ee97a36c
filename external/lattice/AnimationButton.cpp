/*
 * A button drawn from up to four pictures that bounces when clicked. The constructor loads the
 * pictures and ties the animation to m_scale; each animation step changes m_scale and asks for a
 * repaint, and paintEvent draws the picture for the current state at that scale. A click starts
 * the bounce before sigButtonClicked is emitted, so the animation is already running when the
 * receivers are called.
 */
#include "lattice/AnimationButton.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal SqueezedScale = 0.86;

} // namespace

AnimationButton::AnimationButton(const QString &picturePrefix, QWidget *parent)
    : QAbstractButton(parent)
    , m_prefix(picturePrefix)
    , m_bounce(new QVariantAnimation(this))
{
    // Both "ok" and "ok.png" end up as the prefix "ok", from which "ok_hover.png" and the others
    // are built.
    if (m_prefix.endsWith(".png", Qt::CaseInsensitive))
        m_prefix.chop(4);
    m_normal = QPixmap(m_prefix + ".png");
    if (m_normal.isNull())
        qWarning("AnimationButton: picture %s.png cannot be read", qPrintable(m_prefix));
    // A variant that cannot be loaded falls back to the normal picture, so m_normal must be loaded
    // first.
    auto variant = [this](const char *suffix) {
        QPixmap pixmap(m_prefix + suffix);
        return pixmap.isNull() ? m_normal : pixmap;
    };
    m_hover = variant("_hover.png");
    m_pressed = variant("_pressed.png");
    m_disabled = variant("_disabled.png");
    if (!m_normal.isNull())
        resize(m_normal.size());
    setFocusPolicy(Qt::NoFocus);

    // Squeeze at once, then spring back a little past full size and settle.
    m_bounce->setDuration(BounceMs);
    m_bounce->setStartValue(SqueezedScale);
    m_bounce->setEndValue(1.0);
    m_bounce->setEasingCurve(QEasingCurve::OutBack);
    connect(m_bounce, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    connect(m_bounce, &QVariantAnimation::finished, this, [this] {
        m_scale = 1.0;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        startBounce();
        emit sigButtonClicked();
    });
}

const QPixmap &AnimationButton::currentPicture() const
{
    // The order decides: a disabled button shows m_disabled even under the mouse, and a press wins
    // over hovering.
    if (!isEnabled())
        return m_disabled;
    if (isDown())
        return m_pressed;
    if (m_hovered)
        return m_hover;
    return m_normal;
}

bool AnimationButton::isBouncing() const
{
    return m_bounce->state() == QAbstractAnimation::Running;
}

QSize AnimationButton::sizeHint() const
{
    return m_normal.isNull() ? QSize(32, 32) : m_normal.size();
}

void AnimationButton::startBounce()
{
    // A click during a bounce starts it again from the squeeze.
    m_bounce->stop();
    m_bounce->start();
}

void AnimationButton::paintEvent(QPaintEvent *)
{
    const QPixmap &picture = currentPicture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = QSizeF(rect().size()) * m_scale;
    QRectF target(QPointF(0, 0), size);
    // Centring keeps the middle still: a 100x40 button at scale 0.86 draws 86x34.4, starting at
    // (7, 2.8).
    target.moveCenter(QRectF(rect()).center());
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
}

void AnimationButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AnimationButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
