/*
 * Draws text with a coloured outline. strokeFontPixmap renders the text into a transparent pixmap
 * just large enough for it; sizeHint takes its size from that pixmap and paintEvent centres it in
 * the widget, so the two agree.
 */
#include "trellis/AStrokeFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

AStrokeFont::AStrokeFont(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void AStrokeFont::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void AStrokeFont::setStrokeFont(const QColor &strokeColor, const QColor &fillColor, int strokeWidth, int pixelSize,
                                const QString &family)
{
    m_stroke = strokeColor;
    m_fill = fillColor;
    m_strokeWidth = qMax(0, strokeWidth);
    m_pixelSize = qMax(1, pixelSize);
    m_family = family;
    updateGeometry();
    update();
}

QPixmap AStrokeFont::strokeFontPixmap() const
{
    QFont f = font();
    if (!m_family.isEmpty())
        f.setFamily(m_family);
    f.setPixelSize(m_pixelSize);
    const QFontMetrics metrics(f);
    // Half of the stroke lies outside the glyph outline, and one more pixel leaves room for smooth
    // edges: a stroke of 5 gives a pad of 3.
    const int pad = m_strokeWidth / 2 + 1;
    const QSize size(qMax(1, metrics.horizontalAdvance(m_text) + 2 * pad), qMax(1, metrics.height() + 2 * pad));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (m_text.isEmpty())
        return pixmap;
    QPainterPath path;
    // addText places the baseline, not the top, hence the added ascent.
    path.addText(pad, pad + metrics.ascent(), f, m_text);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_strokeWidth > 0) {
        painter.setPen(QPen(m_stroke, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    // The fill comes after the stroke and covers its inner half, so thick strokes do not eat into
    // the letters.
    painter.fillPath(path, m_fill);
    return pixmap;
}

QSize AStrokeFont::sizeHint() const
{
    return strokeFontPixmap().size();
}

void AStrokeFont::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const QPixmap pixmap = strokeFontPixmap();
    QPainter painter(this);
    painter.drawPixmap((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2, pixmap);
}
