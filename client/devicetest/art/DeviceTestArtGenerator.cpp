// Draws the device test's plain pictures (shapes, colours and short texts,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwodevicetest_artgen client/devicetest/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using artkit::canvas;
using artkit::save;

// The same green as the buttons and level cells of the test pages, where it also appears as
// rgba(21,212,148,1). Change them together.
const QColor kGreen("#15D494");
const QColor kGrey("#999999");
const QColor kRed("#FF5A5A");

// Prepares the image and painter for the other helpers and runs the callback before returning, so
// callbacks may capture local variables by reference. Antialiasing is set here once for all
// shapes.
QImage drawn(int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// Half of the stroke's width falls outside the line it follows, so callers inset their shapes to
// keep the round ends from being cut off at the image edge.
QPen line(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Runs from the middle of the left side to the bottom at 40% of the width, then up to the top
// right corner. In a 20 pixel badge the points are (6,10), (9.2,14) and (14,6).
void tick(QPainter &p, const QRectF &r, const QColor &colour, qreal width)
{
    p.setPen(line(colour, width));
    p.drawPolyline(QPolygonF({QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.4, r.bottom()),
                              QPointF(r.right(), r.top())}));
}

void cross(QPainter &p, const QRectF &r, const QColor &colour, qreal width)
{
    p.setPen(line(colour, width));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// A round badge with a tick or a cross.
QImage badge(int size, const QColor &colour, bool passed)
{
    return drawn(size, size, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(0, 0, size, size));
        // A margin of 30% on each side leaves the middle 40% for the mark: size 20 gives a margin
        // of 6, an 8 by 8 mark and a stroke 2 wide.
        const qreal m = size * 0.3;
        const QRectF inner(m, m, size - 2 * m, size - 2 * m);
        if (passed)
            tick(p, inner, Qt::white, size / 10.0);
        else
            cross(p, inner, Qt::white, size / 10.0);
    });
}

// The body takes the middle half of the height and 68% of the width; the lens triangle starts at
// 70%, which leaves a narrow gap between them.
void camera(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(line(colour, 2));
    // The brush must be cleared: pagePicture calls the shape with the pale disc's brush still set,
    // which would fill the outline.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.25, r.width() * 0.68, r.height() * 0.5), 3, 3);
    QPainterPath lens;
    lens.moveTo(r.left() + r.width() * 0.7, r.center().y());
    lens.lineTo(r.right(), r.top() + r.height() * 0.28);
    lens.lineTo(r.right(), r.bottom() - r.height() * 0.28);
    lens.closeSubpath();
    p.drawPath(lens);
}

void speaker(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(line(colour, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(r.left(), r.top() + r.height() * 0.35);
    body.lineTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.35);
    body.lineTo(r.left() + r.width() * 0.55, r.top() + r.height() * 0.1);
    body.lineTo(r.left() + r.width() * 0.55, r.bottom() - r.height() * 0.1);
    body.lineTo(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.35);
    body.lineTo(r.left(), r.bottom() - r.height() * 0.35);
    body.closeSubpath();
    p.drawPath(body);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // runs from -60 to 60 degrees and so bulges to the right, away from the cone.
    p.drawArc(QRectF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.25, r.width() * 0.4, r.height() * 0.5),
              -60 * 16, 120 * 16);
}

void microphone(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.setPen(line(colour, 2));
    p.setBrush(Qt::NoBrush);
    const qreal w = r.width() * 0.36;
    // A corner radius of half the width turns the rectangle into a capsule with fully round ends.
    p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.top(), w, r.height() * 0.6), w / 2, w / 2);
    // From 200 to 340 degrees the arc is centred on 270, the lowest point, and forms a cradle
    // under the capsule. Its box ends at 0.2 + 0.55 = 0.75 of the height, exactly where the stem
    // below begins.
    p.drawArc(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.2, r.width() * 0.6, r.height() * 0.55),
              200 * 16, 140 * 16);
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.75), QPointF(r.center().x(), r.bottom()));
}

QImage icon(void (*shape)(QPainter &, const QRectF &, const QColor &), const QColor &colour)
{
    // The inset leaves room for the shapes' 2 pixel stroke, which reaches 1 pixel past the
    // rectangle.
    return drawn(24, 24, [&](QPainter &p) { shape(p, QRectF(2, 3, 20, 18), colour); });
}

// A large, pale picture for a page: a shape over a soft disc.
QImage pagePicture(void (*shape)(QPainter &, const QRectF &, const QColor &), const QColor &colour)
{
    // The size equals the label that shows the picture on the pages, so it appears there unscaled.
    // Disc and shape share the centre (45,56); move one and the other must follow.
    return drawn(90, 113, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 40));
        p.drawEllipse(QRectF(5, 16, 80, 80));
        p.scale(1.0, 1.0);
        shape(p, QRectF(22, 36, 46, 40), colour);
    });
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        // The &= operator does not short-circuit, so one failed save still lets the remaining
        // pictures be written, and the result is false if any of them failed.
        bool ok = true;
        ok &= save(icon(camera, kGreen), root, "images/camera_able.png");
        ok &= save(icon(camera, kGrey), root, "images/camera_disable.png");
        ok &= save(icon(speaker, kGreen), root, "images/speaker_able.png");
        ok &= save(icon(speaker, kGrey), root, "images/speaker_diable.png");
        ok &= save(icon(microphone, kGreen), root, "images/microphone_able.png");
        ok &= save(icon(microphone, kGrey), root, "images/microphone_diable.png");
        ok &= save(badge(20, kGreen, true), root, "images/successTest.png");
        ok &= save(badge(20, kRed, false), root, "images/failTest.png");
        ok &= save(badge(42, kGreen, true), root, "images/success.png");
        ok &= save(badge(42, kRed, false), root, "images/fail.png");
        ok &= save(badge(40, QColor("#FFB300"), true), root, "images/messageIcon.png");
        // The page builders load this picture, noCamera.png, success.png and fail.png by these
        // names, so a rename has to be made there too.
        ok &= save(pagePicture(camera, kGreen), root, "images/beginTest.png");
        ok &= save(pagePicture(camera, kGrey), root, "images/noCamera.png");
        ok &= save(drawn(11, 9, [](QPainter &p) { tick(p, QRectF(1, 1, 9, 7), kGreen, 1.6); }), root,
                   "images/selectState.png");
        ok &= save(drawn(6, 9,
                         [](QPainter &p) {
                             p.setPen(line(QColor("#666666"), 1.4));
                             p.drawPolyline(QPolygonF({QPointF(1, 1), QPointF(5, 4.5), QPointF(1, 8)}));
                         }),
                   root, "images/deviceCbxBtn.png");
        ok &= save(drawn(20, 20, [](QPainter &p) { cross(p, QRectF(5, 5, 10, 10), QColor("#666666"), 1.6); }), root,
                   "images/close.png");
        return ok;
    });
}
