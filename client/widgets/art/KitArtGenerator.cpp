// Draws the widget kit's plain pictures (shapes and colours, no artwork) into
// the folder given on the command line, in the layout of images/ beside this
// tool. Run it again after changing a picture:
//   kwowidgets_artgen client/widgets/images
#include "artkit/ArtKit.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

using artkit::canvas;
using artkit::save;

// A round button: a coloured disc with a white symbol drawn by `symbol`.
template <typename Symbol>
QImage roundButton(int side, const QColor &disc, Symbol symbol)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    // The pen is set before the callback, so the symbols share one stroke that grows with the
    // button: 4 px on a side of 48.
    p.setPen(QPen(Qt::white, side / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p, side);
    return image;
}

// Two diagonals between 33 % and 67 % of the side, about 16 to 32 on a 48 px button, which keeps
// the round caps well inside the disc.
void cross(QPainter &p, int side)
{
    const qreal a = side * 0.33, b = side * 0.67;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

void circularArrow(QPainter &p, int side)
{
    const QRectF ring(side * 0.3, side * 0.3, side * 0.4, side * 0.4);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at 60 degrees and sweeps 280 to end at 340, leaving a gap of 80 degrees on the
    // right.
    p.drawArc(ring, 60 * 16, 280 * 16);
    // The arrow head sits where the arc starts. The sine is subtracted because y grows downwards
    // in the picture: with a side of 48 the centre is 24, the radius 9.6 and the tip about (28.8,
    // 15.7).
    const QPointF tip(ring.center().x() + ring.width() / 2 * qCos(qDegreesToRadians(60.0)),
                      ring.center().y() - ring.height() / 2 * qSin(qDegreesToRadians(60.0)));
    p.drawLine(tip, tip + QPointF(side * 0.1, 0));
    p.drawLine(tip, tip + QPointF(0, side * 0.1));
}

QImage cancelButton(const QColor &border)
{
    QImage image = canvas(92, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::white);
    // Half of the 2 px border falls outside this rectangle, so the inset of 1 px keeps it whole.
    p.drawRoundedRect(QRectF(1, 1, 90, 32), 16, 16);
    p.setPen(QPen(border, 3, Qt::SolidLine, Qt::RoundCap));
    // Both strokes cross at (46, 17), the middle of the picture.
    p.drawLine(QPointF(39, 10), QPointF(53, 24));
    p.drawLine(QPointF(39, 24), QPointF(53, 10));
    return image;
}

// The shapes overlap, so their order counts: the nose has to follow the white patch it lies on.
// Everything mirrors about x = 100, so a shape moved on one side needs the same move on the other.
QImage fox()
{
    QImage image = canvas(200, 180);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor orange(0xFF, 0x8A, 0x1E);
    p.setBrush(orange);
    p.drawPolygon(QPolygonF({QPointF(30, 70), QPointF(50, 5), QPointF(90, 50)}));
    p.drawPolygon(QPolygonF({QPointF(170, 70), QPointF(150, 5), QPointF(110, 50)}));
    p.drawEllipse(QRectF(25, 35, 150, 130));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(55, 95, 90, 70));
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawEllipse(QRectF(70, 80, 14, 14));
    p.drawEllipse(QRectF(116, 80, 14, 14));
    p.drawEllipse(QRectF(92, 112, 16, 12));
    return image;
}

// A sheet of `frames` spinner frames in one row: a ring of dots of one
// colour whose strongest dot moves one step clockwise per frame.
QImage spinnerSheet(int frames, int side, const QColor &colour)
{
    QImage image = canvas(frames * side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int dots = 10;
    for (int f = 0; f < frames; ++f) {
        const QPointF centre(f * side + side / 2.0, side / 2.0);
        for (int d = 0; d < dots; ++d) {
            // Angle 0 is twelve o'clock and angles grow clockwise. The second term turns the ring
            // by 18 degrees a frame when there are 20 frames, so a sheet makes one full turn and
            // its last frame leads back into the first.
            const qreal angle = 2 * M_PI * d / dots + 2 * M_PI * f / frames;
            const QPointF at = centre + QPointF(qSin(angle), -qCos(angle)) * side * 0.36;
            // Dot 0 leads with alpha 255, dot 9 just behind it has age 1 and alpha 233, and dot 1
            // has age 9 and alpha 57. With more than 12 dots the alpha would fall below zero.
            const int age = (dots - d) % dots;
            QColor dot = colour;
            dot.setAlpha(255 - age * 22);
            p.setBrush(dot);
            p.drawEllipse(at, side * 0.08, side * 0.08);
        }
    }
    return image;
}

// A rounded bar that fills from the left, one frame per step, endless.
QVector<apng::ApngFrame> progressFrames(const QSize &size, int steps)
{
    QVector<apng::ApngFrame> frames;
    const qreal radius = size.height() / 2.0;
    for (int i = 0; i < steps; ++i) {
        QImage image = canvas(size.width(), size.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 140));
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        // Starting from the height keeps the ends fully round even in the shortest bar. For 320 x
        // 24 in 10 steps the first frame is 53.6 px wide and the last the full 320.
        const qreal width = size.height() + (size.width() - size.height()) * (i + 1.0) / steps;
        p.setBrush(QColor(0xFF, 0xB2, 0x4E));
        p.drawRoundedRect(QRectF(0, 0, width, size.height()), radius, radius);
        p.end();
        apng::ApngFrame frame;
        frame.image = image;
        // The delay is a fraction of a second, here 1 / 10, so ten steps play in one second.
        frame.delayNum = 1;
        frame.delayDen = 10;
        frames.append(frame);
    }
    return frames;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        // Since &= evaluates its right side regardless, a failed save does not keep the later
        // pictures from being written, yet the result stays false.
        bool ok = true;
        ok &= save(cancelButton(QColor(0x99, 0x99, 0x99)), root, "imageDir/common/button/btn_cancel.png");
        ok &= save(cancelButton(QColor(0x1E, 0xD2, 0x78)), root, "imageDir/common/button/btn_cancel_hover.png");
        ok &= save(fox(), root, "imageDir/interactWidget/voiceTalk/fox.png");
        ok &= save(roundButton(48, QColor(0, 0, 0, 90), cross), root,
                   "imageDir/interactWidget/voiceTalk/close_btn.png");
        ok &= save(roundButton(48, QColor(0, 0, 0, 140), cross), root,
                   "imageDir/interactWidget/voiceTalk/close_btn_hover.png");
        ok &= save(roundButton(48, QColor(0, 0, 0, 90), circularArrow), root,
                   "imageDir/interactWidget/voiceTalk/refresh_btn.png");
        ok &= save(roundButton(48, QColor(0, 0, 0, 140), circularArrow), root,
                   "imageDir/interactWidget/voiceTalk/refresh_btn_hover.png");
        // White dots for the dark loading pill, green ones for the light badge.
        ok &= save(spinnerSheet(20, 60, Qt::white), root, "imageDir/common/loading.png");
        ok &= save(spinnerSheet(20, 60, QColor(0x1E, 0xD2, 0x78)), root, "images/frames/loading.png");
        const QSize bar(320, 24);
        ok &= artkit::saveApng(root, "imageDir/interactWidget/voiceTalk/progressBarLoadingA.png", bar,
                               progressFrames(bar, 10), 0);
        return ok;
    });
}
