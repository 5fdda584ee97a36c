// Draws the voice score's plain animated pictures (shapes, colours and short
// texts, no artwork) into the folder given on the command line, in the layout
// of images/ beside this tool. Run it again after changing a picture:
//   kwovoicescore_artgen client/voice/score/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using artkit::frames;

// Relative to the output root. The part after imageDir repeats the path in voicePicture(), so the
// two must change together or the widgets look in the wrong folder.
const QString kDir = QStringLiteral("imageDir/interactWidget/voiceScore/apng/");

QFont pixelFont(int px)
{
    QFont font;
    font.setPixelSize(px);
    font.setBold(true);
    return font;
}

// A microphone on a round face; the ring around it grows with the step.
QImage microphone(int side, const QColor &face, const QColor &ink, int step)
{
    QImage image = artkit::canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2.0, side / 2.0);
    // Steps run from 0 to 3. For a side of 96 the radius grows 37, 40, 43, 46 while the alpha
    // falls 160, 120, 80, 40, so the ring fades as it spreads. At 46 the 3-pixel pen reaches 47.5,
    // just inside the half side of 48.
    const double ring = side / 2.0 - 2 - (3 - step) * 3;
    p.setPen(QPen(QColor(255, 255, 255, 160 - step * 40), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, ring, ring);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(c, side * 0.33, side * 0.33);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(c.x() - side * 0.07, c.y() - side * 0.2, side * 0.14, side * 0.26), side * 0.07,
                      side * 0.07);
    p.setPen(QPen(ink, qMax(2, side / 30)));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to 340
    // degrees is the cradle under the microphone's head.
    p.drawArc(QRectF(c.x() - side * 0.12, c.y() - side * 0.12, side * 0.24, side * 0.22), 200 * 16, 140 * 16);
    p.drawLine(QPointF(c.x(), c.y() + side * 0.1), QPointF(c.x(), c.y() + side * 0.17));
    return image;
}

// Bars of a sound wave at one step of their rise and fall, quiet in the
// middle where the microphone sits.
QImage soundWave(int w, int h, const QColor &colour, int step)
{
    QImage image = artkit::canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const int bars = 16;
    const double slot = double(w) / bars;
    for (int i = 0; i < bars; ++i) {
        // Leaves out bars 6 to 9: i = 6 gives 3 here, while i = 5 gives 5 and is drawn. At a width
        // of 420 a slot is 26.25, so the gap is 105 pixels, room for the 96-pixel microphone.
        if (qAbs(2 * i - bars + 1) < 5)
            continue;
        // The remainder runs from 0 to 4, which keeps the level between 0.25 and 0.95. Bar 1 has
        // remainder 2 at step 0, so level 0.6 and 48 of 80 pixels; at step 1 the remainder is 0
        // and the bar drops to 20.
        const double level = 0.25 + 0.7 * (((i * 7 + step * 3) % 5) / 4.0);
        const double bar = h * level;
        p.drawRoundedRect(QRectF(i * slot + slot * 0.3, (h - bar) / 2, slot * 0.4, bar), slot * 0.2, slot * 0.2);
    }
    return image;
}

// The hint bubble, opened as far as the step says (0 closed .. 4 open).
QImage bubble(int step)
{
    const QSize size(240, 70);
    QImage image = artkit::canvas(size.width(), size.height());
    if (step == 0)
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(step / 4.0);
    QPainterPath path;
    path.addRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 22), 22, 22);
    QPainterPath tail;
    tail.moveTo(size.width() / 2 - 10, size.height() - 19);
    tail.lineTo(size.width() / 2, size.height() - 4);
    tail.lineTo(size.width() / 2 + 10, size.height() - 19);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xCC, 0x00));
    // The tail starts one pixel inside the body, at 51 against 52. Uniting them fills a single
    // shape, so the overlap is not blended twice at partial opacity.
    p.drawPath(path.united(tail));
    p.setPen(QColor(0x5F, 0x3A, 0x00));
    p.setFont(pixelFont(22));
    p.drawText(QRect(4, 4, size.width() - 8, size.height() - 22), Qt::AlignCenter, QStringLiteral("请大声读出来"));
    return image;
}

// A burst of rays behind the popping score: the praise (warm) or come-on
// (cool) picture.
QImage burst(const QColor &ray, const QColor &core, int step)
{
    const int side = 240;
    QImage image = artkit::canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(side / 2.0, side / 2.0);
    // The translate must come first, so that this turns about the centre. The rays stand 30
    // degrees apart, so step 5 puts them back where step 0 had them.
    p.rotate(step * 6);
    p.setPen(Qt::NoPen);
    p.setBrush(ray);
    for (int i = 0; i < 12; ++i) {
        p.rotate(30);
        QPainterPath wedge;
        wedge.moveTo(0, 0);
        // The outer corners lie about 111 pixels from the centre, within the half side of 120, so
        // no angle clips a ray.
        wedge.lineTo(-12, -side * 0.46);
        wedge.lineTo(12, -side * 0.46);
        wedge.closeSubpath();
        p.drawPath(wedge);
    }
    // Back to picture coordinates, since the glow is placed by its absolute centre. Its radius
    // grows from 38.4 at step 0 to 63.6 at step 7.
    p.resetTransform();
    const double radius = side * (0.16 + 0.015 * step);
    QColor glow = core;
    glow.setAlpha(150);
    p.setBrush(glow);
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

template <typename Draw>
QVector<QImage> steps(int count, Draw draw)
{
    QVector<QImage> images;
    for (int i = 0; i < count; ++i)
        images.append(draw(i));
    return images;
}

bool draw(const QString &root)
{
    bool ok = true;
    const QColor cartoonFace(0xFF, 0xB2, 0x4E);
    const QColor normalFace(0x5F, 0x7D, 0xFF);
    // With &= the later pictures are still saved after a failure, and one failure is enough to
    // make the result false.
    ok &= artkit::saveApng(root, kDir + "cartoon_mic.png", QSize(96, 96),
                           frames(steps(4, [&](int i) { return microphone(96, cartoonFace, Qt::white, i); }), 120), 1);
    ok &= artkit::saveApng(root, kDir + "normal_mic.png", QSize(96, 96),
                           frames(steps(4, [&](int i) { return microphone(96, normalFace, Qt::white, i); }), 120), 1);
    ok &= artkit::saveApng(root, kDir + "sound_wave.png", QSize(420, 80),
                           frames(steps(6, [](int i) { return soundWave(420, 80, QColor(0xFF, 0xE0, 0x66), i); }), 90),
                           1);
    ok &= artkit::saveApng(root, kDir + "normal_sound_wave.png", QSize(420, 80),
                           frames(steps(6, [](int i) { return soundWave(420, 80, Qt::white, i); }), 90), 1);
    ok &= artkit::saveApng(root, kDir + "tip.png", QSize(240, 70), frames(steps(5, bubble), 80), 1);
    // Counts the step down from 4 to 0, so the bubble closes through the same pictures it opened
    // with.
    ok &= artkit::saveApng(root, kDir + "tip_reverse.png", QSize(240, 70),
                           frames(steps(5, [](int i) { return bubble(4 - i); }), 80), 1);
    const auto praise = [](int i) { return burst(QColor(0xFB, 0xF8, 0x82), QColor(0xF4, 0x6C, 0x20), i); };
    const auto comeOn = [](int i) { return burst(QColor(0xD8, 0xF6, 0xFF), QColor(0x5F, 0x7D, 0xFF), i); };
    ok &= artkit::saveApng(root, kDir + "praise.png", QSize(240, 240), frames(steps(8, praise), 80), 1);
    ok &= artkit::saveApng(root, kDir + "come_on.png", QSize(240, 240), frames(steps(8, comeOn), 80), 1);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, draw);
}
