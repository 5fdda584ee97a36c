// Draws the group room's plain pictures (shapes, colours and short texts,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwogroup_room_artgen client/group/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

using artkit::canvas;
using artkit::save;

// Shared palette: changing a value here recolours each picture that uses it, so orange alters the
// radio dot, the submit button, the like icons and the hand animations together.
const QColor kOrange(0xFF, 0x80, 0x02);
const QColor kYellow(0xFF, 0xCC, 0x00);
const QColor kGrey(0xB0, 0xB0, 0xB0);
const QColor kRed(0xE5, 0x3E, 0x3E);

// The size is in pixels, not points, so the text keeps its proportion to the picture whatever the
// screen resolution. No family is set, so the letter shapes come from the machine's default font.
QFont font(int pixels, bool bold = true)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Centres s in box both ways. The painter keeps the new font and pen afterwards, so a caller that
// goes on drawing must set its own pen again.
void text(QPainter &p, const QRectF &box, const QString &s, int pixels, const QColor &colour)
{
    p.setFont(font(pixels));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, s);
}

// The delay is stored as a fraction of a second, delayMs / 1000: 800 gives 800/1000, or 0.8 s. The
// APNG format holds the numerator in 16 bits, which limits a frame to 65535 ms.
apng::ApngFrame frame(const QImage &image, int delayMs)
{
    apng::ApngFrame f;
    f.image = image;
    f.delayNum = delayMs;
    f.delayDen = 1000;
    return f;
}

// steps frames of w x h, each drawn by draw(painter, index) on a
// transparent, antialiased canvas.
QVector<apng::ApngFrame> animate(int w, int h, int steps, int delayMs, const std::function<void(QPainter &, int)> &draw)
{
    QVector<apng::ApngFrame> frames;
    for (int i = 0; i < steps; ++i) {
        QImage image = canvas(w, h);
        // A new image and painter per step means that no pen, brush or transform carries over. A
        // draw callback can rotate the painter and leave it so, but must set all it needs itself.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, i);
        // Ends painting before the image is copied into the frame, as a QImage shares its pixels
        // on copying and should not have an active painter then.
        p.end();
        frames.append(frame(image, delayMs));
    }
    return frames;
}

// A red stage curtain with folds, rounded corners; open is the share of
// each half pulled aside (0 closed, 1 open).
QImage curtain(int w, int h, qreal open)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 20, 20);
    p.setClipPath(clip); // the opened middle stays transparent: the video shows through
    // Width of one half of the cloth. With w 480, open 0 gives 240, so the halves meet in the
    // middle; open 0.1 gives 216 and open 1 gives 0.
    const qreal half = w / 2.0 * (1.0 - open);
    for (int side = 0; side < 2; ++side) {
        const QRectF cloth = side == 0 ? QRectF(0, 0, half, h) : QRectF(w - half, 0, half, h);
        // Fully open leaves no cloth to paint, and a gradient from a point to itself would have no
        // direction.
        if (cloth.width() <= 0)
            continue;
        // The gradient runs across the cloth and not across the picture, so the folds get narrower
        // as the curtain is pulled aside, like gathered fabric.
        QLinearGradient folds(cloth.topLeft(), cloth.topRight());
        // Six sections need seven stops, at 0, 1/6 and so on to 1. Even stops are dark and odd
        // ones light; with an even count both edges of the cloth end dark.
        const int count = 6;
        for (int i = 0; i <= count; ++i)
            folds.setColorAt(qreal(i) / count, i % 2 ? QColor(0xB8, 0x1D, 0x2A) : QColor(0x8A, 0x10, 0x1C));
        p.fillRect(cloth, folds);
    }
    // The pelmet stays.
    p.fillRect(QRectF(0, 0, w, h * 0.09), QColor(0x9E, 0x14, 0x22));
    // A yellow trim 4 pixels high directly under the pelmet; at h 360 the pelmet ends at 32.4.
    // Both are painted after the cloth so that they cover its top.
    p.fillRect(QRectF(0, h * 0.09, w, 4), kYellow);
    return image;
}

// Ten frames of 50 ms, half a second in all. The share goes from 0.1 to 1.0, so the first frame
// has already moved and the last one is the end position: fully open when opening, and exactly
// curtain(w, h, 0) when closing, which matches the still picture.
QVector<apng::ApngFrame> curtainFrames(int w, int h, bool opening)
{
    QVector<apng::ApngFrame> frames;
    const int steps = 10;
    for (int i = 0; i < steps; ++i) {
        const qreal open = qreal(i + 1) / steps;
        frames.append(frame(curtain(w, h, opening ? open : 1.0 - open), 50));
    }
    return frames;
}

QImage plaque(int w, int h, const QString &s)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x00), 2));
    p.setBrush(kYellow);
    // The outline is 2 pixels wide and is centred on the edge of the shape, so the inset of 1
    // keeps all of it inside the picture. A radius of half the height makes the ends round.
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), h / 2.0, h / 2.0);
    text(p, QRectF(0, 0, w, h), s, h / 2, QColor(0x8A, 0x10, 0x1C));
    return image;
}

// Three frames of 800 ms show 3, 2 and 1, as the digit is 3 - i. A different number of steps needs
// a different start value here too. The digit is two thirds of the side high: 80 pixels for a side
// of 120.
QVector<apng::ApngFrame> countdownFrames(int side)
{
    return animate(side, side, 3, 800, [side](QPainter &p, int i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawEllipse(QRectF(0, 0, side, side));
        // The text comes after the disc because text() replaces the empty pen, which would
        // otherwise give the disc an outline.
        text(p, QRectF(0, 0, side, side), QString::number(3 - i), side * 2 / 3, Qt::white);
    });
}

// A microphone: capsule, stand and base; waves adds arcs on both sides.
void microphone(QPainter &p, const QRectF &box, const QColor &colour, int waves)
{
    const qreal cx = box.center().x();
    // All measures are in tenths of the box height; the width serves just to find the centre. In a
    // 160 x 120 box u is 12 and the capsule is 31.2 wide and 55.2 high.
    const qreal u = box.height() / 10.0;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(cx - 1.3 * u, box.top() + u, 2.6 * u, 4.6 * u), 1.3 * u, 1.3 * u);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, u * 0.45, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 over 140 degrees is the lower part of the circle, a cradle under the capsule. Its lowest
    // point is at 2.6 + 4.4 = 7.0 u, where the stand begins.
    p.drawArc(QRectF(cx - 2.2 * u, box.top() + 2.6 * u, 4.4 * u, 4.4 * u), 200 * 16, 140 * 16);
    p.drawLine(QPointF(cx, box.top() + 7.0 * u), QPointF(cx, box.top() + 8.4 * u));
    // The base lies 0.2 u below the end of the stand; the round caps and the line width of 0.45 u
    // close that gap.
    p.drawLine(QPointF(cx - 1.4 * u, box.top() + 8.6 * u), QPointF(cx + 1.4 * u, box.top() + 8.6 * u));
    for (int i = 1; i <= waves; ++i) {
        // The radii are 3.9, 5.0 and 6.1 u for waves 1 to 3. With u 12 the widest is 73.2, which
        // still fits the half width of 80 in a 160 pixel picture. A narrower box or more waves
        // would run over the side.
        const qreal r = (2.8 + i * 1.1) * u;
        // The circle is centred at 3.3 u, the middle of the capsule, which reaches from 1 to 5.6
        // u.
        const QRectF arc(cx - r, box.top() + 3.3 * u - r, 2 * r, 2 * r);
        // The right arc spans 35 degrees above and below the horizontal; the left one, starting at
        // 145 degrees, is its mirror image.
        p.drawArc(arc, -35 * 16, 70 * 16);
        p.drawArc(arc, 145 * 16, 70 * 16);
    }
}

// Eight frames with i % 4 waves give 0, 1, 2, 3 twice over, so the sequence can repeat without a
// jump in its rhythm. At 120 ms a frame it lasts 960 ms.
QVector<apng::ApngFrame> microphoneFrames(int w, int h, const QColor &colour, int delayMs)
{
    return animate(w, h, 8, delayMs, [=](QPainter &p, int i) { microphone(p, QRectF(0, 0, w, h), colour, i % 4); });
}

QImage mutedMicrophone(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    microphone(p, QRectF(0, 0, w, h), QColor(255, 255, 255, 200), 0);
    // The red bar goes on after the microphone so that it crosses over it. Its width follows the
    // height: about 8.6 pixels at 120.
    p.setPen(QPen(kRed, h / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.3, h * 0.15), QPointF(w * 0.7, h * 0.85));
    return image;
}

// There is no outline, so the shape may fill the whole picture without an inset. The text size is
// given by the caller and is not fitted to the width: a longer text needs a wider picture or fewer
// pixels.
QImage pill(int w, int h, const QColor &fill, const QString &s, int pixels, const QColor &ink)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, w, h), h / 2.0, h / 2.0);
    text(p, QRectF(0, 0, w, h), s, pixels, ink);
    return image;
}

QPainterPath heartPath(const QRectF &r)
{
    QPainterPath path;
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    path.moveTo(x + w / 2, y + h);
    path.cubicTo(x - w * 0.1, y + h * 0.55, x + w * 0.05, y - h * 0.1, x + w / 2, y + h * 0.25);
    path.cubicTo(x + w * 0.95, y - h * 0.1, x + w * 1.1, y + h * 0.55, x + w / 2, y + h);
    return path;
}

QImage heart(int side, const QColor &colour)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(heartPath(QRectF(0, 0, side, side)), colour);
    return image;
}

// A raised thumb: a fist with the thumb up.
void thumb(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The fist spans 45 to 90 percent of the height and the thumb 10 to 55 percent. The overlap
    // joins them into one shape; a translucent colour would make it show as a darker patch.
    p.drawRoundedRect(QRectF(r.x() + r.width() * 0.22, r.y() + r.height() * 0.45, r.width() * 0.56, r.height() * 0.45),
                      r.width() * 0.1, r.width() * 0.1);
    p.drawRoundedRect(QRectF(r.x() + r.width() * 0.36, r.y() + r.height() * 0.1, r.width() * 0.2, r.height() * 0.45),
                      r.width() * 0.1, r.width() * 0.1);
    // The cuff at the left is the same colour at 1/1.3 of its brightness, so white becomes a light
    // grey of about 196. A gap of 2 percent of the width parts it from the fist.
    p.setBrush(colour.darker(130));
    p.drawRect(QRectF(r.x() + r.width() * 0.08, r.y() + r.height() * 0.5, r.width() * 0.12, r.height() * 0.38));
}

QImage thumbIcon(int side, const QColor &back, const QColor &colour)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QRectF(0, 0, side, side));
    // The box leaves 15 percent at the sides, 12 above and 16 below. praiseFrames() insets its
    // thumb by the same shares, so the still icon and the animation look alike.
    thumb(p, QRectF(side * 0.15, side * 0.12, side * 0.7, side * 0.72), colour);
    return image;
}

QVector<apng::ApngFrame> praiseFrames(int side)
{
    const int steps = 8;
    return animate(side, side, steps, 60, [=](QPainter &p, int i) {
        // The thumb bounces: grows to its peak half-way, then settles.
        const qreal s = side * (0.8 + 0.2 * qSin(M_PI * i / (steps - 1)));
        // Centres the scaled disc in the picture. The size starts and ends at 0.8 of the side and
        // comes closest to full size in frames 3 and 4, at about 0.995. Dividing by steps - 1 is
        // what brings the last frame back to the start size.
        const QRectF box((side - s) / 2, (side - s) / 2, s, s);
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(box);
        thumb(p, box.adjusted(s * 0.15, s * 0.12, -s * 0.15, -s * 0.16), Qt::white);
    });
}

QImage bubble(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Keeps 12 pixels free under the body for the tail: at 190 x 69 the body is 188 x 57.
    path.addRoundedRect(QRectF(0, 0, w - 2, h - 12), 18, 18);
    QPainterPath tail;
    // The tail begins at h - 13, one pixel inside the body, so that the two shapes really overlap
    // and can merge.
    tail.moveTo(w * 0.70, h - 13);
    tail.lineTo(w * 0.80, h - 1);
    tail.lineTo(w * 0.82, h - 13);
    tail.closeSubpath();
    p.setPen(QPen(QColor(0xFF, 0xD5, 0x9E), 2));
    p.setBrush(Qt::white);
    // Uniting the paths first gives one continuous outline. Drawn one after the other, the body's
    // border would cut across the root of the tail.
    p.drawPath(path.united(tail));
    return image;
}

QImage star(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF points;
    const QPointF c(w / 2.0, h / 2.0);
    // The margin of 2 leaves room for the outline at the tips. For 62 x 66 the outer radius is 29
    // and the inner one 13.05; a larger factor makes a fatter star.
    const qreal outer = qMin(w, h) / 2.0 - 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. As y grows
        // downwards, starting at -90 degrees puts the first tip at the top.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 ? inner : outer;
        points << c + QPointF(r * qCos(a), r * qSin(a));
    }
    p.setPen(QPen(QColor(0xE0, 0x9A, 0x00), 2));
    p.setBrush(kYellow);
    p.drawPolygon(points);
    return image;
}

// A round face: smiling (happy) or with a sad mouth.
QImage face(int w, int h, bool happy)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is a circle as large as the shorter side allows, less 3 pixels on either side for
    // the outline: 87 pixels in a 119 x 93 picture.
    const qreal d = qMin(w, h) - 6;
    const QRectF box((w - d) / 2, (h - d) / 2, d, d);
    p.setPen(QPen(QColor(0xE0, 0x9A, 0x00), 3));
    p.setBrush(happy ? kYellow : QColor(0xC8, 0xD6, 0xE5));
    p.drawEllipse(box);
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(box.center().x() - d * 0.18, box.center().y() - d * 0.1), d * 0.06, d * 0.08);
    p.drawEllipse(QPointF(box.center().x() + d * 0.18, box.center().y() - d * 0.1), d * 0.06, d * 0.08);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The smile is the lower part of its circle and the sad mouth the upper part of one, so the
    // box has to move as well. Measured from the centre of the face, it starts 0.05 d above for
    // the smile and 0.18 d below for the sad mouth, which keeps both under the eyes.
    const QRectF mouth(box.center().x() - d * 0.22, box.center().y() - (happy ? 0.05 : -0.18) * d, d * 0.44, d * 0.3);
    // From 200 over 140 degrees is the bottom of the ellipse, a smile; from 20 over 140 degrees is
    // the top, a frown.
    p.drawArc(mouth, happy ? 200 * 16 : 20 * 16, 140 * 16);
    return image;
}

QImage diamondIcon(int w, int h, const QColor &colour)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF gem;
    gem << QPointF(w * 0.2, 2) << QPointF(w * 0.8, 2) << QPointF(w - 2, h * 0.35) << QPointF(w / 2.0, h - 2)
        << QPointF(2, h * 0.35);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawPolygon(gem);
    // The line joins the two side corners and so separates the crown from the lower part. It must
    // use the same 0.35 as the polygon to meet them.
    p.drawLine(QPointF(2, h * 0.35), QPointF(w - 2, h * 0.35));
    return image;
}

QVector<apng::ApngFrame> burstFrames(int w, int h)
{
    const int steps = 12;
    return animate(w, h, steps, 80, [=](QPainter &p, int i) {
        const QPointF c(w / 2.0, h / 2.0);
        // The tips move outwards in equal steps: at 300 x 150 from about 5.9 pixels in the first
        // frame to 71 in the last. Counting from i + 1 avoids a first frame without length, and
        // the 4 pixels taken off keep the round line ends inside.
        const qreal reach = (qMin(w, h) / 2.0 - 4) * (i + 1) / steps;
        p.setPen(QPen(kYellow, 4, Qt::SolidLine, Qt::RoundCap));
        for (int ray = 0; ray < 12; ++ray) {
            // Twelve rays, 30 degrees apart. The whole burst also turns by 0.05 radians a frame, a
            // little over 31 degrees by the last one.
            const qreal a = ray * M_PI / 6 + i * 0.05;
            // The inner end follows at 0.4 of the reach, so the rays grow longer while the middle
            // opens up.
            p.drawLine(c + QPointF(qCos(a), qSin(a)) * reach * 0.4, c + QPointF(qCos(a), qSin(a)) * reach);
        }
    });
}

// A raised hand on a disc: fingers up, palm below.
void hand(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A finger takes 13 percent of the width and the gap 2, so four fingers starting at 22 percent
    // end at 80, flush with the right edge of the palm. They reach down to 58 percent and the palm
    // starts at 40, so they join.
    const qreal fw = r.width() * 0.13;
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(r.x() + r.width() * 0.22 + i * (fw + r.width() * 0.02), r.y() + r.height() * 0.08, fw,
                                 r.height() * 0.5),
                          fw / 2, fw / 2);
    p.drawRoundedRect(QRectF(r.x() + r.width() * 0.2, r.y() + r.height() * 0.4, r.width() * 0.6, r.height() * 0.5),
                      r.width() * 0.15, r.width() * 0.15);
    // The thumb is drawn in its own turned coordinates. Restoring afterwards matters because
    // handButton() may still draw its tick with the same painter.
    p.save();
    // Moves the origin to the left edge of the palm, the point around which the thumb turns. A
    // negative angle turns counter-clockwise, so the upright bar leans out to the left.
    p.translate(r.x() + r.width() * 0.2, r.y() + r.height() * 0.62);
    p.rotate(-40);
    p.drawRoundedRect(QRectF(-fw, -r.height() * 0.3, fw * 1.1, r.height() * 0.34), fw / 2, fw / 2);
    p.restore();
}

QImage handButton(int side, const QColor &disc, const QColor &colour, bool check = false)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    hand(p, QRectF(side * 0.2, side * 0.14, side * 0.6, side * 0.7), colour);
    // The tick goes on last, over the lower right of the hand and disc. Its points and line width
    // are shares of the side: 7.75 pixels wide at 93.
    if (check) {
        p.setPen(QPen(QColor(0x1E, 0xD2, 0x78), side / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(side * 0.58, side * 0.74) << QPointF(side * 0.68, side * 0.84)
                                   << QPointF(side * 0.88, side * 0.62));
    }
    return image;
}

// kind 0: the hand waves in; 1: it bounces, inviting; 2: it goes up.
QVector<apng::ApngFrame> handFrames(int side, int kind)
{
    const int steps = 8;
    return animate(side, side, steps, 90, [=](QPainter &p, int i) {
        p.setPen(Qt::NoPen);
        p.setBrush(kind == 2 ? QColor(0x1E, 0xD2, 0x78) : kOrange);
        p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
        // Runs from 0 to exactly 1, so the last frame reaches the end of the movement.
        const qreal t = qreal(i) / (steps - 1);
        // Kind 0 swings once to either side, by up to about 24 degrees in the drawn frames, and
        // ends upright. Kind 1 rises by up to 6 percent of the side and comes back; negative is
        // up. Kind 2 starts 12 percent too low, about 11 pixels at 93, and ends in place. Any
        // other value moves like kind 2, but on the orange disc.
        qreal dy = 0, angle = 0;
        if (kind == 0)
            angle = 25 * qSin(t * 2 * M_PI);
        else if (kind == 1)
            dy = -side * 0.06 * qSin(t * M_PI);
        else
            dy = side * 0.12 * (1 - t);
        // Moving to the centre, turning and moving back makes the hand turn around the middle of
        // the picture instead of its top left corner. The disc is already drawn and stays still.
        p.translate(side / 2.0, side / 2.0 + dy);
        p.rotate(angle);
        p.translate(-side / 2.0, -side / 2.0);
        hand(p, QRectF(side * 0.2, side * 0.14, side * 0.6, side * 0.7), Qt::white);
    });
}

QImage mark(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(0, 0, side, side));
    text(p, QRectF(0, 0, side, side), QStringLiteral("!"), side * 3 / 4, Qt::white);
    return image;
}

QImage radio(int side, bool checked)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked ? kOrange : kGrey, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        // The dot is 46 percent wide with 27 percent on either side, which centres it: 8.28 pixels
        // in a radio button of 18.
        p.drawEllipse(QRectF(side * 0.27, side * 0.27, side * 0.46, side * 0.46));
    }
    return image;
}

QImage cross(int side, const QColor &colour)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // The ends stay 2 pixels from the edge, as the round caps reach 1 pixel beyond them.
    p.drawLine(QPointF(2, 2), QPointF(side - 2, side - 2));
    p.drawLine(QPointF(side - 2, 2), QPointF(2, side - 2));
    return image;
}

QImage warning(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    // A level bar inside the ring: the result is a minus sign in a circle, white on transparent,
    // so it needs a dark background to be seen.
    p.drawLine(QPointF(side * 0.3, side / 2.0), QPointF(side * 0.7, side / 2.0));
    return image;
}

QImage group(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor colours[3] = {QColor(255, 255, 255, 150), QColor(255, 255, 255, 220), QColor(255, 255, 255, 150)};
    const qreal xs[3] = {w * 0.25, w * 0.5, w * 0.75};
    const qreal scales[3] = {0.8, 1.0, 0.8};
    // Draws both outer people first and the middle one last, so that the larger figure in front
    // covers them where they overlap.
    for (int i : {0, 2, 1}) {
        const qreal r = h * 0.2 * scales[i];
        p.setBrush(colours[i]);
        p.drawEllipse(QPointF(xs[i], h * 0.32), r, r);
        // A chord over 180 degrees is the upper half of the ellipse: the shoulders, flat at the
        // bottom. At h 60 the middle head has radius 12 and its shoulders are 43.2 wide, from y
        // 34.8 to 54.
        p.drawChord(QRectF(xs[i] - r * 1.8, h * 0.58, r * 3.6, r * 3.2), 0, 180 * 16);
    }
    return image;
}

// The teammate tile's microphone: a white microphone with waves 0 to 3 (the
// four steps of the speaking animation), or crossed out when it is closed.
QImage tileMicrophone(int w, int h, int waves)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    microphone(p, QRectF(0, 0, w, h), Qt::white, waves);
    return image;
}

QImage tileMicrophoneClosed(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    microphone(p, QRectF(0, 0, w, h), QColor(255, 255, 255, 200), 0);
    // The bar is a fixed 2.5 pixels here, where mutedMicrophone() derives it from the height, so
    // it does not grow if the tile picture is made larger.
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.25, h * 0.15), QPointF(w * 0.75, h * 0.85));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        const QString dir = QStringLiteral("imageDir/groupRoom/");
        auto at = [&](const char *name) { return dir + QLatin1String(name); };
        // Collects the results with &=, which still runs the call on its right after a failure.
        // One picture that can't be saved therefore doesn't stop the others, but the result stays
        // false. Writing ok && save(...) would skip the rest.
        bool ok = true;
        // Curtain and its countdown.
        const int cw = 480, ch = 360;
        ok &= save(curtain(cw, ch, 0), root, at("curtation.png"));
        ok &= save(plaque(200, 48, QStringLiteral("小组发言")), root, at("curtationLabel.png"));
        // The size is given twice in these calls, for the file and for the frames, and the two
        // must be changed together. The last argument is the number of plays; talk.png passes 0 to
        // repeat endlessly, the others here play once.
        ok &= artkit::saveApng(root, at("countdownAnimation.png"), QSize(120, 120), countdownFrames(120), 1);
        ok &= artkit::saveApng(root, at("openCurtainAnimation.png"), QSize(cw, ch), curtainFrames(cw, ch, true), 1);
        ok &= artkit::saveApng(root, at("closeCurtainAnimation.png"), QSize(cw, ch), curtainFrames(cw, ch, false), 1);
        // Microphone strip, microphone animation, like icon and hearts.
        ok &= artkit::saveApng(root, at("talk.png"), QSize(160, 120), microphoneFrames(160, 120, Qt::white, 120), 0);
        ok &= save(pill(195, 27, QColor(0, 0, 0, 150), QStringLiteral("你已被静音"), 15, Qt::white), root,
                   at("shutupText.png"));
        ok &= save(mutedMicrophone(160, 120), root, at("shutup.png"));
        ok &= artkit::saveApng(root, at("microphoneAnimation.png"), QSize(120, 90),
                               microphoneFrames(120, 90, kOrange, 100), 1);
        ok &= save(thumbIcon(32, kOrange, Qt::white), root, at("like.png"));
        ok &= save(heart(14, kRed), root, at("heart1.png"));
        ok &= save(heart(11, QColor(0xFF, 0x6F, 0x91)), root, at("heart2.png"));
        ok &= save(heart(8, QColor(0xFF, 0xA0, 0xB4)), root, at("heart3.png"));
        // Hands-up button.
        ok &= artkit::saveApng(root, at("raiseYourHand.png"), QSize(93, 93), handFrames(93, 0), 1);
        ok &= artkit::saveApng(root, at("pleaseYourHand.png"), QSize(93, 93), handFrames(93, 1), 1);
        ok &= artkit::saveApng(root, at("handsUpToStop.png"), QSize(93, 93), handFrames(93, 2), 1);
        // The normal, hover and pressed pictures differ just in the grey of the disc, which gets
        // darker from one to the next.
        ok &= save(handButton(93, QColor(0xC8, 0xC8, 0xC8), Qt::white), root, at("handsUp.png"));
        ok &= save(handButton(93, QColor(0xB4, 0xB4, 0xB4), Qt::white), root, at("handsUpHover.png"));
        ok &= save(handButton(93, QColor(0x9A, 0x9A, 0x9A), Qt::white), root, at("handsUpPressed.png"));
        ok &= save(mark(24), root, at("mark.png"));
        ok &= save(handButton(93, QColor(0xFF, 0xE3, 0xC2), kOrange, true), root, at("alreadyHandsUp.png"));
        // Speaker tile, tip and likes.
        ok &= save(group(102, 60), root, at("groupBackground.png"));
        ok &= artkit::saveApng(root, at("praiseA.png"), QSize(100, 100), praiseFrames(100), 1);
        ok &= save(bubble(190, 69), root, at("speakTipBackground.png"));
        ok &= save(star(62, 66), root, at("speakStar.png"));
        ok &= save(face(119, 93, true), root, at("speakLogoSurprise.png"));
        ok &= save(face(119, 93, false), root, at("speakLogoError.png"));
        // Settlement.
        ok &= save(diamondIcon(49, 40, QColor(0x5E, 0xC8, 0xFF)), root, at("speakDiamond.png"));
        ok &= save(diamondIcon(49, 40, QColor(0x7A, 0xA8, 0xFF)), root, at("diamond.png"));
        ok &= save(thumbIcon(48, kOrange, Qt::white), root, at("settleLike.png"));
        ok &= artkit::saveApng(root, at("settlementAnimation.png"), QSize(300, 150), burstFrames(300, 150), 1);
        // Report button and dialog.
        ok &= save(warning(20), root, at("subtract.png"));
        ok &= save(pill(94, 41, kOrange, QStringLiteral("提交"), 18, Qt::white), root, at("submitEnabled.png"));
        ok &= save(pill(94, 41, QColor(0xDD, 0xDD, 0xDD), QStringLiteral("提交"), 18, Qt::white), root,
                   at("submitDisabled.png"));
        // These three go to images/ directly and not to the group room folder, so they are written
        // with their full relative path instead of at().
        ok &= save(radio(18, true), root, "images/radioChecked.png");
        ok &= save(radio(18, false), root, "images/radioUnchecked.png");
        ok &= save(cross(15, QColor(0x99, 0x99, 0x99)), root, "images/reportCloseBtn.png");
        // Teammate tiles: microphone steps, closed microphone, raised hand.
        for (int i = 0; i < 4; ++i)
            ok &= save(tileMicrophone(26, 32, i), root, dir + QStringLiteral("microphone%1.png").arg(i));
        ok &= save(tileMicrophoneClosed(26, 32), root, at("microphoneClose.png"));
        ok &= save(handButton(24, kOrange, Qt::white), root, at("handupLabel.png"));
        return ok;
    });
}
