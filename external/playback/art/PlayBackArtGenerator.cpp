// Draws the replay toolbar's plain pictures (shapes and colours, no artwork)
// into the folder given on the command line, in the layout of images/ beside
// this tool. Run it again after changing a picture:
//   playback_artgen external/playback/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

using artkit::canvas;
using artkit::save;
using Symbol = std::function<void(QPainter &, const QColor &)>;

const QString kFolder = QStringLiteral("toolbar/");
// The colour of what has been played: the seek bar's played part and the
// handle's centre.
const QColor kPlayed(0xFF, 0xC2, 0x33);

// A picture w x h (a circle when square, else a pill) on a translucent white
// back, with a symbol drawn in a 24 x 24 box at its left (or middle).
QImage button(int w, int h, int backAlpha, const QColor &colour, const Symbol &symbol)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, backAlpha));
    p.drawRoundedRect(QRectF(0, 0, w, h), h / 2.0, h / 2.0);
    const qreal scale = h / 32.0;
    const qreal left = w == h ? (w - 24 * scale) / 2 : 8 * scale;
    p.translate(left, (h - 24 * scale) / 2);
    p.scale(scale, scale);
    symbol(p, colour);
    return image;
}

// The three looks of one button: normal, hover, pressed.
bool states(const QString &root, const QString &name, int w, int h, const Symbol &symbol)
{
    const QColor white(Qt::white);
    bool ok = true;
    ok &= save(button(w, h, 46, white, symbol), root, kFolder + name + ".png");
    ok &= save(button(w, h, 90, white, symbol), root, kFolder + name + "Hover.png");
    ok &= save(button(w, h, 130, kPlayed, symbol), root, kFolder + name + "Press.png");
    return ok;
}

void play(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(19, 12), QPointF(8, 19)}));
}

void pause(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(7, 5, 3.5, 14), 1, 1);
    p.drawRoundedRect(QRectF(13.5, 5, 3.5, 14), 1, 1);
}

// A speech bubble with a question mark: the replay's interactions.
void interact(QPainter &p, const QColor &c)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(4, 4, 16, 13), 3, 3);
    bubble.moveTo(8, 17);
    bubble.lineTo(8, 21);
    bubble.lineTo(12, 17);
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bubble.simplified());
    QPainterPath mark;
    mark.moveTo(10, 8.5);
    mark.cubicTo(10, 6.5, 14, 6.5, 14, 8.5);
    mark.cubicTo(14, 10, 12, 10, 12, 12);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 14.2), 0.9, 0.9);
}

// A bookmark ribbon: the marks taken during the lesson.
void bookmark(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(17, 4), QPointF(17, 20), QPointF(12, 16), QPointF(7, 20)}));
    p.drawLine(QPointF(10, 9), QPointF(14, 9));
}

// The seek bar's handle: a white disc with the played colour in its middle
// and a soft dark rim that keeps it visible over a light picture.
QImage handle(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    p.setBrush(kPlayed);
    const qreal inner = side * 0.4;
    p.drawEllipse(QRectF((side - inner) / 2, (side - inner) / 2, inner, inner));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        ok &= states(root, "play", 40, 40, play);
        ok &= states(root, "pause", 40, 40, pause);
        ok &= states(root, "interact", 84, 32, interact);
        ok &= states(root, "mark", 84, 32, bookmark);
        ok &= save(handle(16), root, kFolder + "seekHandle.png");
        ok &= save(handle(20), root, kFolder + "seekHandleHover.png");
        return ok;
    });
}
