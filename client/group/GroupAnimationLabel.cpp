/*
 * Shows a photo cut to a disc inside a coloured ring, using two nested widgets: the ring fills the
 * widget and the head label sits inside it by the margin. Radius and margin together decide the
 * outer size, so setters that change either one end in resizeToFit. The photo is kept at its
 * original size and redraw makes the round copy from it.
 */
#include "group/GroupAnimationLabel.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// Both values go in with one arg call, so the colour fills the two places marked %2.
QString discStyle(const char *selector, const QString &colour)
{
    return QStringLiteral("%1{background-color:qradialgradient(cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,stop:0 %2, "
                          "stop:0.99 %2, stop:1 transparent)}")
        .arg(QLatin1String(selector), colour);
}

} // namespace

GroupAnimationLabel::GroupAnimationLabel(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_ring = new QWidget(this);
    m_head = new QLabel(m_ring);
    m_head->setObjectName(QStringLiteral("head"));
    m_head->setScaledContents(true);
    m_head->setStyleSheet(discStyle("QLabel#head", QStringLiteral("#B0B0B0")));
    m_head->setFixedSize(int(m_radius * 2), int(m_radius * 2));

    auto *inner = new QVBoxLayout(m_ring);
    inner->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    inner->setSpacing(0);
    inner->addWidget(m_head);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_ring);
    resizeToFit();
}

void GroupAnimationLabel::setColor(const QString &color)
{
    // The QWidget rule also matches the head label inside the ring, so the head's grey is repeated
    // under its more specific id selector.
    m_ring->setStyleSheet(discStyle("QWidget", color) + discStyle("QLabel#head", QStringLiteral("#B0B0B0")));
}

void GroupAnimationLabel::setMargin(int margin)
{
    m_margin = margin;
    m_ring->layout()->setContentsMargins(margin, margin, margin, margin);
    resizeToFit();
}

void GroupAnimationLabel::setRadius(double radius)
{
    m_radius = radius;
    // The round pixmap is not redrawn here; the label scales its contents, so the existing one is
    // stretched to the new size.
    m_head->setFixedSize(int(radius * 2), int(radius * 2));
    resizeToFit();
}

void GroupAnimationLabel::setPhoto(const QPixmap &photo)
{
    m_photo = photo;
    resizeToFit();
    redraw();
}

void GroupAnimationLabel::resizeToFit()
{
    // With the defaults this is (10 + 62) * 2 = 144, which leaves the 124 wide head a 10 pixel
    // ring on each side.
    const int side = int((m_margin + m_radius) * 2);
    resize(side, side);
}

void GroupAnimationLabel::redraw()
{
    if (m_photo.isNull()) {
        // An empty pixmap lets the grey disc of the style sheet show again.
        m_head->setPixmap(QPixmap());
        return;
    }
    // Rounded down to an even side: a head 125 wide gives 124.
    const int s = m_head->width() / 2 * 2;
    if (s <= 0)
        return;
    // The disc is painted with the photo as its brush, its rim smoothed
    // into the ground (a one-bit mask would leave it jagged).
    const QPixmap scaled = m_photo.scaled(s, s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap round(s, s);
    round.fill(Qt::transparent);
    {
        QPainter painter(&round);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // The texture starts at the pixmap's origin and is exactly s wide, so it fills the ellipse
        // once without repeating. A photo that is not square has been stretched to fit. The inner
        // block ends the painter before the pixmap is handed on.
        painter.setBrush(QBrush(scaled));
        painter.drawEllipse(QRectF(0, 0, s, s));
    }
    m_head->setPixmap(round);
}

void GroupAnimationLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not paint its style sheet background by itself, so the style
    // is asked to do it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
