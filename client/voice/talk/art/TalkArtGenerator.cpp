// Draws the voice talk's plain pictures (shapes, colours and short texts, no
// artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwovoicetalk_artgen client/voice/talk/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QtMath>

namespace {

using artkit::canvas;
using artkit::save;

// Paints the voice talk's pictures with QPainter and writes them below the root folder that
// artkit::run hands to main. Each drawing function starts from a fresh canvas and returns a
// finished image, or a list of frames for the animated ones; nothing is shared between them but
// the helpers. main pairs each picture with its file name and gathers the results into one success
// flag. Sizes and positions are fixed pixels, so a changed canvas size means going through the
// coordinates of that function too.
const char kFolder[] = "imageDir/interactWidget/voiceTalk/";

QString at(const char *name)
{
    return QString::fromLatin1(kFolder) + QString::fromLatin1(name);
}

// The size is in pixels and not in points, so the text does not grow or shrink with the screen
// resolution of the machine that runs the tool.
QFont pixelFont(int px)
{
    QFont font;
    font.setPixelSize(px);
    font.setBold(true);
    return font;
}

QImage rounded(int w, int h, const QColor &fill, int radius, const QColor &border = Qt::transparent,
               const QString &text = QString())
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A border with alpha 0, the default, means no outline at all. Otherwise the pen is 4 pixels
    // wide and centred on the edge of the shape, so the inset of 2 below keeps its outer half
    // inside the image.
    p.setPen(border.alpha() ? QPen(border, 4) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), radius, radius);
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        // The text takes two fifths of the height, but at least 12 pixels: a height of 80 gives
        // 32, a height of 20 would give 8 and gets 12.
        p.setFont(pixelFont(qMax(12, h * 2 / 5)));
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    }
    return image;
}

// The screen the dialogue is shown on: a light panel in a dark frame with a
// stand under it.
QImage computer()
{
    const int w = 1334, h = 640;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x2A, 0x8C));
    // The frame runs from y 60 to 600, which is where the stand starts (h - 40), so the two meet
    // without a gap. Changing one height means changing the other.
    p.drawRoundedRect(QRectF(150, 60, w - 300, h - 100), 60, 60);
    p.setBrush(QColor(0xBB, 0xA9, 0xF8));
    p.drawRoundedRect(QRectF(190, 90, w - 380, h - 240), 50, 50);
    p.setBrush(QColor(0x2A, 0x1D, 0x6E));
    p.drawRect(QRectF(w / 2.0 - 60, h - 40, 120, 40));
    return image;
}

QImage topBanner()
{
    // The text is not passed to rounded(), which would draw it in white; it is drawn here in dark
    // brown on the finished shape.
    QImage image = rounded(560, 110, QColor(0xFF, 0xB3, 0x3B), 40, QColor(0xFF, 0xFF, 0xFF));
    QPainter p(&image);
    p.setPen(QColor(0x5A, 0x2D, 0x00));
    p.setFont(pixelFont(44));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("角色对话"));
    return image;
}

// A planet with a ring at one side of the page.
QImage planet(const QColor &colour)
{
    QImage image = canvas(120, 300);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(20, 110, 80, 80));
    p.setPen(QPen(colour.lighter(140), 6));
    p.setBrush(Qt::NoBrush);
    // Ring and planet share the centre (60, 150). With its pen of 6 the ring spans x 1 to 119,
    // just inside the canvas of 120.
    p.drawEllipse(QRectF(4, 138, 112, 24));
    return image;
}

QImage closeButton(const QColor &fill)
{
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 46, 46));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // The strokes run from 16 to 32 both ways, so the cross is centred on 24, the middle of the
    // 48-pixel button.
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
    return image;
}

QImage maskTop()
{
    QImage image = canvas(905, 36);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, 36);
    // Both ends have the same colour and only the alpha falls, so the strip fades out without a
    // change of tint. The colour is that of the light panel in computer(); change them together.
    gradient.setColorAt(0, QColor(0xBB, 0xA9, 0xF8, 255));
    gradient.setColorAt(1, QColor(0xBB, 0xA9, 0xF8, 0));
    p.fillRect(image.rect(), gradient);
    return image;
}

QImage speechIcon(const QColor &colour)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(9, 9, 6, 6));
    return image;
}

// A round badge whose bars (speaking) or dots (waiting) move, looping.
QVector<apng::ApngFrame> badgeFrames(bool speaking)
{
    QVector<apng::ApngFrame> frames;
    // Six steps close the loop: the bars repeat after 6 steps and the dots after 3, so the first
    // frame follows the last without a jump. At an eighth of a second each, a round takes 0.75
    // seconds.
    for (int step = 0; step < 6; ++step) {
        QImage image = canvas(28, 28);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(speaking ? QColor(0xFF, 0x97, 0x4B) : QColor(0x8C, 0x83, 0xED));
        p.drawEllipse(QRectF(0, 0, 28, 28));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i) {
            if (speaking) {
                // The height swings between 6 and 14 around the middle line, each bar two steps
                // ahead of the one before. At step 0 the bars are about 6, 12.9 and 12.9 high; at
                // step 3 the first reaches 14.
                const qreal h = 6 + 8 * qAbs(qSin((step + i * 2) * M_PI / 6));
                p.drawRoundedRect(QRectF(7 + i * 5.5, 14 - h / 2, 3.5, h), 1.5, 1.5);
            } else {
                // The large dot moves on by one with each step: at step 4 it is the dot with i 1.
                const qreal r = (step % 3) == i ? 3.2 : 2.0;
                p.drawEllipse(QPointF(8 + i * 6, 14), r, r);
            }
        }
        // The painter is ended before the frame takes the image, so the frame gets the finished
        // picture.
        p.end();
        apng::ApngFrame frame;
        frame.image = image;
        frame.delayNum = 1;
        frame.delayDen = 8;
        frames.append(frame);
    }
    return frames;
}

// A star (praise) or a raised fist of stripes (come on) that pops, played once.
// Even at its largest it stays between the gold pill, which takes the top 60
// pixels of the result's 400-pixel box, and the score, from 249 down.
QVector<apng::ApngFrame> resultFrames(bool praise)
{
    QVector<apng::ApngFrame> frames;
    // The shape grows past its full size to 1.1 and settles back to 1.0, which gives the pop. The
    // last value has to be the size at rest, since the animation stops on that frame.
    const qreal scales[] = {0.3, 0.6, 0.9, 1.1, 1.05, 1.0};
    for (const qreal scale : scales) {
        QImage image = canvas(400, 400);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Moved first and scaled second, so the shape grows around its own centre. The other way
        // round the offset would be scaled too, and at 0.3 the centre would lie at (60, 48.9).
        p.translate(200, 163);
        p.scale(scale, scale);
        p.setPen(QPen(Qt::white, 6));
        if (praise) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten corners 36 degrees apart alternate between the tips (84) and the notches
                // (36). The start at -90 degrees points up, as y grows downwards: corner 0 is (0,
                // -84), corner 1 about (21, -29).
                const qreal r = i % 2 ? 36 : 84;
                const qreal a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(r * qCos(a), r * qSin(a));
            }
            p.setBrush(QColor(0xFF, 0xC8, 0x2E));
            p.drawPolygon(star);
        } else {
            p.setBrush(QColor(0x30, 0xD6, 0xAF));
            p.drawEllipse(QPointF(0, 0), 86, 86);
            p.setFont(pixelFont(48));
            // The text box is the square around the circle, so the word sits in its middle; it is
            // drawn with the white pen set for the outline.
            p.drawText(QRectF(-86, -86, 172, 172), Qt::AlignCenter, QStringLiteral("加油"));
        }
        p.end();
        apng::ApngFrame frame;
        frame.image = image;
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
        bool ok = true;
        // The &= does not stop at a failure: the later pictures are still written, and one failed
        // save is enough to make the result false.
        ok &= save(topBanner(), root, at("top.png"));
        ok &= save(planet(QColor(0x6C, 0x5C, 0xE7)), root, at("left.png"));
        ok &= save(planet(QColor(0xE7, 0x5C, 0xA8)), root, at("right.png"));
        ok &= save(computer(), root, at("computer.png"));
        ok &= save(closeButton(QColor(0x5B, 0x46, 0xC8)), root, at("close_btn.png"));
        ok &= save(closeButton(QColor(0x74, 0x5F, 0xE0)), root, at("close_btn_hover.png"));
        ok &= save(maskTop(), root, at("maskTop.png"));
        ok &= save(rounded(192, 80, QColor(0x30, 0xD6, 0xAF), 40, Qt::white, QStringLiteral("已作答")), root,
                   at("answeredLabel.png"));
        ok &= save(rounded(360, 168, QColor(0xFF, 0x97, 0x4B), 60, Qt::white), root, at("scoreBackground.png"));
        ok &= save(speechIcon(QColor(0x8C, 0x83, 0xED)), root, at("normal.png"));
        ok &= save(speechIcon(QColor(0xFF, 0x80, 0x02)), root, at("focus.png"));
        // The last argument is the number of plays: 0 loops without end for the two badges, 1
        // plays the result pictures once. The size given has to match the canvas of the frames.
        ok &= artkit::saveApng(root, at("speakingA.png"), QSize(28, 28), badgeFrames(true), 0);
        ok &= artkit::saveApng(root, at("loadingA.png"), QSize(28, 28), badgeFrames(false), 0);
        ok &= artkit::saveApng(root, at("praiseA.png"), QSize(400, 400), resultFrames(true), 1);
        ok &= artkit::saveApng(root, at("comeOnA.png"), QSize(400, 400), resultFrames(false), 1);
        return ok;
    });
}
