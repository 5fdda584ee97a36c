// Draws the classroom frame's plain pictures (shapes and colours, no
// artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwoclassroom_artgen client/classroom/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

using artkit::canvas;
using artkit::save;
using Symbol = std::function<void(QPainter &, const QColor &)>;

// A round-backed icon of the given side with a symbol in the given colour.
QImage icon(int side, const QColor &back, const QColor &colour, const Symbol &symbol)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QRectF(0, 0, side, side));
    // Symbols are drawn on a 24 by 24 grid and scaled to the icon: at side 40 one unit becomes
    // about 1.67 pixels, pen widths included. The round back is drawn before this, in real pixels,
    // so it must stay above the scaling.
    p.scale(side / 24.0, side / 24.0);
    symbol(p, colour);
    return image;
}

// The three looks of one button: normal, hover, pressed.
bool states(const QString &root, const QString &base, int side, const QColor &colour, const Symbol &symbol)
{
    // The results are joined with &= and not &&, so the later pictures are still written after one
    // fails, while the failure is kept in the result.
    bool ok = true;
    ok &= save(icon(side, QColor(255, 255, 255, 40), colour, symbol), root, base + ".png");
    ok &= save(icon(side, QColor(255, 255, 255, 80), colour, symbol), root, base + "Hover.png");
    ok &= save(icon(side, QColor(255, 255, 255, 120), colour.darker(120), symbol), root, base + "Press.png");
    return ok;
}

// The same three looks for buttons whose picture names end in "_hover" and "_press". The side is
// fixed at 24, and the normal look has a fully clear back, so the circle appears only under the
// mouse or when pressed.
bool underscoreStates(const QString &root, const QString &base, const QColor &colour, const Symbol &symbol)
{
    bool ok = true;
    ok &= save(icon(24, QColor(255, 255, 255, 0), colour, symbol), root, base + ".png");
    ok &= save(icon(24, QColor(255, 255, 255, 60), colour, symbol), root, base + "_hover.png");
    ok &= save(icon(24, QColor(255, 255, 255, 100), colour.darker(120), symbol), root, base + "_press.png");
    return ok;
}

void speaker(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(
        QPolygonF({QPointF(5, 10), QPointF(8, 10), QPointF(12, 6), QPointF(12, 18), QPointF(8, 14), QPointF(5, 14)}));
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, counted from three o'clock. Starting at -60 and
    // sweeping 120 gives a wave centred on the right, level with the speaker's middle.
    p.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(11, 5, 10, 14), -60 * 16, 120 * 16);
}

void refresh(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The sweep of 300 degrees from 30 leaves a gap of 60 on the right. The arrowhead below sits
    // over the arc's start, near (17.2, 9).
    p.drawArc(QRectF(6, 6, 12, 12), 30 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(15, 4), QPointF(20, 8), QPointF(14, 10)}));
}

void eye(QPainter &p, const QColor &c)
{
    QPainterPath lid;
    lid.moveTo(3, 12);
    // A quadratic curve reaches only halfway to its control point, so the lids peak at y 7.5 and
    // 16.5. The pupil, from 9 to 15, stays clear of both.
    lid.quadTo(12, 3, 21, 12);
    lid.quadTo(12, 21, 3, 12);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void maximise(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, 12, 12));
}

void restore(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5, 9, 10, 10));
    // Only the edges of the rear window that the front one leaves in sight are drawn: the line
    // starts on the front's top edge at (9, 9) and ends on its right edge at (15, 15).
    p.drawPolyline(QPolygonF({QPointF(9, 9), QPointF(9, 5), QPointF(19, 5), QPointF(19, 15), QPointF(15, 15)}));
}

void minimise(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 12), QPointF(18, 12));
}

void cross(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(17, 17));
    p.drawLine(QPointF(17, 7), QPointF(7, 17));
}

// A chevron pointing left: the way back out of the room.
void back(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
}

// A bookmark ribbon with a star: the mark button's "mark this moment".
void bookmark(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(7, 5), QPointF(17, 5), QPointF(17, 19), QPointF(12, 15.5), QPointF(7, 19)}));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF star;
    // Ten points 36 degrees apart, even ones on the outer radius and odd ones on the inner, make
    // five tips. As y grows downwards, the start at -90 degrees puts the first tip at the top, at
    // (12, 7.3).
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 1.4 : 3.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + radius * std::cos(angle), 10.5 + radius * std::sin(angle));
    }
    p.drawPolygon(star);
}

QImage volumeHandle(int side, const QColor &colour)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(colour);
    // Inset by one pixel so the outline is not cut off at the picture's edge: at side 24 the
    // circle spans 1 to 23 and its pen reaches 0.5 to 23.5.
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    return image;
}

// The size has to match the fixed size of ReacquireInteractiveProblemWidget. The body starts at 12
// and is 84 high, which leaves the top strip for the pointer, whose tip is at x 51. Alpha 204 is
// 0.8 of 255, the same darkness as the volume popup's panel.
QImage popupBackground()
{
    QImage image = canvas(315, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 204));
    p.drawRoundedRect(QRectF(0, 12, 315, 84), 12, 12);
    // The pointer towards the button above.
    p.drawPolygon(QPolygonF({QPointF(39, 12), QPointF(51, 0), QPointF(63, 12)}));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // The paths below are the names that the style sheets ask for, so renaming a picture here
    // means changing its users too.
    return artkit::run(argc, argv, [](const QString &root) {
        const QColor white(Qt::white);
        bool ok = true;
        ok &= states(root, "imageDir/bottombar/bottomVolume", 40, white, speaker);
        ok &= states(root, "imageDir/bottombar/bottomMark", 40, white, bookmark);
        // These sides, 24 and 32, must equal the handle sizes in LivingVolume's style sheet,
        // because a background-image is not scaled to its handle.
        ok &= save(volumeHandle(24, white), root, "imageDir/bottombar/volumeNormal.png");
        ok &= save(volumeHandle(32, white), root, "imageDir/bottombar/volumeHover.png");
        ok &= states(root, "imageDir/roomTitle/reacquire", 24, white, refresh);
        ok &= underscoreStates(root, "imageDir/roomTitle/eye_white", white, eye);
        ok &= underscoreStates(root, "imageDir/roomTitle/eye_enabled", QColor("#1FCA6A"), eye);
        ok &= underscoreStates(root, "imageDir/roomTitle/roomTitleMax", white, maximise);
        ok &= underscoreStates(root, "imageDir/roomTitle/roomTitleNormal", white, restore);
        ok &= underscoreStates(root, "imageDir/roomTitle/roomTitleMin", white, minimise);
        ok &= underscoreStates(root, "imageDir/roomTitle/roomTitleClose", white, cross);
        ok &= underscoreStates(root, "imageDir/roomTitle/roomTitleBack", white, back);
        ok &= save(popupBackground(), root, "imageDir/roomTitle/reacquireBackground.png");
        return ok;
    });
}
