// Draws the team competition's plain pictures (shapes, colours and short
// texts, no artwork) into the folder given on the command line, in the layout
// of images/ beside this tool, and, with a second folder, the test avatars
// that the local school server serves. Run it again after changing one:
//   kwogroup_pkartgen client/group/images tools/school-sim/data/files
#include "artkit/ArtKit.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

using artkit::canvas;
using artkit::save;
using artkit::saveApng;

// One row of the animal table. The name becomes part of the file names, so changing it renames
// pictures that other code may load.
struct Animal
{
    const char *name;
    // Colours the ears and the head behind the face.
    QColor fur;
    // Colours the smaller oval that carries the eyes and nose.
    QColor face;
    // Chooses triangular ears; otherwise they are two circles.
    bool pointedEars;
};

// The order matters: drawPictures() takes entry 0 for the panda_ files and entry 1 for the fox_
// files. Add new animals at the end.
const Animal kAnimals[] = {
    {"panda", QColor(0x33, 0x33, 0x33), Qt::white, false},
    {"fox", QColor(0xFF, 0x8A, 0x1E), Qt::white, true},
    {"tiger", QColor(0xFF, 0xB3, 0x00), QColor(0xFF, 0xF1, 0xD0), false},
    {"rabbit", QColor(0xC8, 0xC8, 0xD8), Qt::white, true},
};

// An animal head: ears, a round head, a lighter face, eyes and a nose.
QImage animalFace(const Animal &animal, int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 100 x 100 grid and are scaled to the wanted side: at 150, a
    // value of 12 lands at 18. One set of numbers thus serves all sizes.
    p.scale(side / 100.0, side / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(animal.fur);
    if (animal.pointedEars) {
        p.drawPolygon(QPolygonF({QPointF(12, 40), QPointF(22, 4), QPointF(44, 26)}));
        // Mirrors the left ear around x = 50: 12, 22 and 44 become 88, 78 and 56.
        p.drawPolygon(QPolygonF({QPointF(88, 40), QPointF(78, 4), QPointF(56, 26)}));
    } else {
        p.drawEllipse(QRectF(8, 10, 28, 28));
        p.drawEllipse(QRectF(64, 10, 28, 28));
    }
    // The head follows the ears so that it covers their lower ends, and the face and features
    // follow the head for the same reason.
    p.drawEllipse(QRectF(12, 20, 76, 72));
    p.setBrush(animal.face);
    p.drawEllipse(QRectF(24, 40, 52, 46));
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QRectF(34, 50, 9, 10));
    p.drawEllipse(QRectF(57, 50, 9, 10));
    p.drawEllipse(QRectF(45, 66, 10, 7));
    return image;
}

// A round emblem: a coloured disc with a lighter ring.
QImage emblem(const QColor &colour, int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.lighter(150), side / 14.0));
    p.setBrush(colour);
    // Half the line width of side / 14, so that the outer edge of the ring just touches the edge
    // of the picture and is not cut off.
    const qreal m = side / 28.0;
    p.drawEllipse(QRectF(m, m, side - 2 * m, side - 2 * m));
    return image;
}

// A text in a rounded box (or without box when the fill is transparent).
QImage textPicture(int w, int h, const QString &text, const QColor &fill, const QColor &ink, int pixelSize,
                   int radius = 12)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    // The box needs an empty pen to have no outline, so the ink can be set only after it is drawn.
    p.setPen(ink);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    return image;
}

// The gradient runs from top to bottom, and the alpha of both colours counts: the scoreboard panel
// fades from 200 to 60. groupBackground() uses the result as its base and paints on it.
QImage gradientPanel(int w, int h, const QColor &top, const QColor &bottom, int radius)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    return image;
}

// A mask sweeping in from one side: a slanted band of colour.
QImage mask(int w, int h, const QColor &colour, bool fromLeft)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient gradient(0, 0, w, 0);
    // Full colour lies at the outer side and fades towards the slanted one, where the same colour
    // has alpha 120. The stops may be added in any order, so swapping the positions is enough to
    // turn the gradient round.
    gradient.setColorAt(fromLeft ? 0 : 1, colour);
    gradient.setColorAt(fromLeft ? 1 : 0, QColor(colour.red(), colour.green(), colour.blue(), 120));
    p.setBrush(gradient);
    // A quarter of the width: 175 of 700. The left mask's edge runs from x 700 at the top to 525
    // at the bottom, the right one's from 175 to 0. The two edges are parallel and meet without a
    // gap when the right mask lies 525 pixels further right.
    const qreal slant = w * 0.25;
    if (fromLeft)
        p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w - slant, h), QPointF(0, h)}));
    else
        p.drawPolygon(QPolygonF({QPointF(slant, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}));
    return image;
}

// A soft glow of light.
QImage glow(int w, int h, const QColor &colour)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is half the longer side. In a square picture the colour thus reaches full
    // transparency just at the rim of the ellipse, so no edge shows.
    QRadialGradient gradient(QPointF(w / 2.0, h / 2.0), qMax(w, h) / 2.0);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QRectF(0, 0, w, h));
    return image;
}

QImage coin(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#E08A00"), side / 10.0));
    p.setBrush(QColor("#FFCC00"));
    // The inset of 8 percent is more than half the line width of 10 percent, so the rim stays
    // inside: at side 30 that is 2.4 against 1.5 pixels.
    p.drawEllipse(QRectF(side * 0.08, side * 0.08, side * 0.84, side * 0.84));
    return image;
}

QImage chest(int w, int h, bool open)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#8A4B00"), 4));
    p.setBrush(QColor("#D9822B"));
    // The body is drawn first; the gold and the lid then overlap its upper edge, and the lock
    // plate comes last, on top of them.
    p.drawRoundedRect(QRectF(w * 0.1, h * 0.45, w * 0.8, h * 0.5), 8, 8);
    if (open) {
        p.setBrush(QColor("#FFCC00"));
        // The open chest shows gold from 30 to 60 percent of the height, with the lid raised above
        // it to between 5 and 27 percent.
        p.drawEllipse(QRectF(w * 0.25, h * 0.3, w * 0.5, h * 0.3));
        p.setBrush(QColor("#D9822B"));
        p.drawRoundedRect(QRectF(w * 0.12, h * 0.05, w * 0.76, h * 0.22), 8, 8);
    } else {
        // The closed lid reaches down to 50 percent, over the top of the body at 45, so there is
        // no gap between them.
        p.drawRoundedRect(QRectF(w * 0.08, h * 0.28, w * 0.84, h * 0.22), 8, 8);
    }
    p.setBrush(QColor("#FFE066"));
    p.drawRect(QRectF(w * 0.45, h * 0.45, w * 0.1, h * 0.15));
    return image;
}

// An animated picture of `count` frames, each drawn by frame(i), played
// `plays` times (0: endless).
template <typename Frame>
bool animation(const QString &root, const QString &relative, const QSize &size, int count, int delayMs, int plays,
               Frame frame)
{
    // All pictures are made first, in order from 0 to count - 1, and then get the same delay. The
    // frame function must return pictures of the given size.
    QVector<QImage> images;
    for (int i = 0; i < count; ++i)
        images << frame(i);
    return saveApng(root, relative, size, artkit::frames(images, delayMs), plays);
}

// A word that grows in over the frames.
QImage growingWord(const QSize &size, const QString &word, const QColor &fill, int i, int count)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Grows from just over half size to full size: with 6 frames from 0.583 to 1.0. The last frame
    // is full size only if count equals the number of frames really drawn.
    const qreal scale = 0.5 + 0.5 * (i + 1) / count;
    // Moves the centre to the origin for scaling and back again, so the word grows from the middle
    // and not from the top left corner.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(scale, scale);
    p.translate(-size.width() / 2.0, -size.height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4, size.height() * 0.25, size.width() - 8, size.height() * 0.5), 14, 14);
    QFont font;
    font.setPixelSize(size.height() / 4);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size.width(), size.height()), Qt::AlignCenter, word);
    return image;
}

// The "+1" mark rising over the frames.
QImage plusOne(const QSize &size, const QColor &ink, int i, int count)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    // The mark stays bright while it rises: it reads on its half of the
    // board to its last frame.
    QColor c = ink;
    // The alpha falls slowly: with 6 frames from 1.0 to about 0.79. As 0.25 is a floating point
    // number, i / count is not cut to a whole number.
    c.setAlphaF(1.0 - 0.25 * i / count);
    p.setPen(c);
    // The text box moves up by 3 pixels a frame. At a height of 40 its top goes from 6 to -9, and
    // the centre of the text from 20 to 5.
    p.drawText(QRect(0, size.height() / 2 - 14 - i * 3, size.width(), 28), Qt::AlignCenter, QStringLiteral("+1"));
    return image;
}

// Sixteen blurred faces with a question mark in one row.
QImage sequenceSheet()
{
    // The sheet is 2688 x 168 pixels, cell i starting at i * 168. Code that cuts it up depends on
    // both numbers.
    const int side = 168, frames = 16;
    QImage image = canvas(side * frames, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < frames; ++i) {
        const QRectF cell(i * side, 0, side, side);
        QRadialGradient gradient(cell.center(), side / 2.0);
        // Spreads the hues around the colour circle in whole degrees: 0, 22, 45 and so on to 337.
        // Multiplying before dividing matters, as i / frames would be 0 in whole numbers.
        const QColor face = QColor::fromHsv((i * 360 / frames) % 360, 90, 230);
        gradient.setColorAt(0, face);
        gradient.setColorAt(0.8, face.darker(130));
        // The fade over the outer fifth of the radius makes the faces look blurred.
        gradient.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        // The discs have a diameter of 160 in cells of 168, which leaves 8 pixels between
        // neighbours.
        p.drawEllipse(cell.adjusted(4, 4, -4, -4));
        QFont font;
        font.setPixelSize(80);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(cell, Qt::AlignCenter, QStringLiteral("?"));
    }
    return image;
}

QImage checkMark()
{
    QImage image = canvas(61, 51);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#2DD9FF"));
    p.drawEllipse(QRectF(6, 1, 49, 49));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(18, 26), QPointF(27, 35), QPointF(43, 17)}));
    return image;
}

QImage defaultPhoto()
{
    QImage image = canvas(120, 120, QColor("#B0B0B0"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E6E6E6"));
    p.drawEllipse(QRectF(38, 20, 44, 44));
    // The shoulders reach down to y 140 in a picture 120 high; the lower edge cuts the ellipse and
    // leaves its rounded top.
    p.drawEllipse(QRectF(18, 70, 84, 70));
    return image;
}

// A full-size backdrop: a deep blue gradient with soft stars.
QImage groupBackground()
{
    QImage image = gradientPanel(1220, 768, QColor("#2A1B7A"), QColor("#0E3A8C"), 5);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        // Scatters the stars by multiplying and taking remainders instead of using random numbers,
        // so each run gives the same picture. Star 1 lies at 211, 97 with alpha 77 and radius 4;
        // overall the alpha stays within 40 to 119 and the radius within 2 to 6.
        p.setBrush(QColor(255, 255, 255, 40 + (i * 37) % 80));
        const qreal r = 2 + (i * 7) % 5;
        p.drawEllipse(QPointF((i * 211) % 1220, (i * 97) % 768), r, r);
    }
    return image;
}

// Draws the whole picture set under root and returns true only if each one was saved. A failure
// doesn't end the work, as &= still runs the next call.
bool drawPictures(const QString &root)
{
    const QString group = QStringLiteral("imageDir/groupRoom/");
    const QString pk = group + QStringLiteral("pk/");
    const QColor blue("#2D81FF"), red("#FF4D4F"), gold("#FFCC00");
    bool ok = true;

    ok &= save(groupBackground(), root, group + "groupRoomBackground.png");
    ok &= save(textPicture(762, 50, QStringLiteral("分组中..."), QColor(0, 0, 0, 90), Qt::white, 30, 25), root,
               group + "groupTitle.png");
    ok &= save(textPicture(762, 50, QStringLiteral("分组完成"), QColor(0, 0, 0, 90), gold, 30, 25), root,
               group + "groupFinish.png");
    ok &= save(textPicture(762, 50, QStringLiteral("小组 PK"), QColor(0, 0, 0, 90), QColor("#FF9C2E"), 30, 25), root,
               pk + "group_pk.png");

    // Scoreboard.
    ok &= save(gradientPanel(640, 110, QColor(10, 40, 160, 200), QColor(10, 40, 160, 60), 20), root,
               pk + "pking_bg_mid.png");
    ok &= save(textPicture(36, 18, QString(), QColor(255, 255, 255, 50), Qt::white, 10, 4), root,
               pk + "bg_my_team.png");
    ok &= save(textPicture(44, 28, QStringLiteral("VS"), Qt::transparent, gold, 22), root, pk + "VS_small.png");
    ok &= save(textPicture(72, 30, QStringLiteral("平局"), QColor("#8C8CFF"), Qt::white, 18, 10), root,
               pk + "draw.png");
    // The 6 frames are named twice, once for the animation and once for the drawing function that
    // works out its progress from them. Change both together. The lambda may hold references
    // because it is used up within this call.
    ok &= animation(root, pk + "apng/correct_left.png", QSize(60, 40), 6, 60, 1,
                    [&](int i) { return plusOne(QSize(60, 40), gold, i, 6); });
    ok &= animation(root, pk + "apng/correct_right.png", QSize(60, 40), 6, 60, 1,
                    [&](int i) { return plusOne(QSize(60, 40), QColor("#FFE4E4"), i, 6); });
    ok &= animation(root, pk + "apng/victory.png", QSize(120, 80), 6, 80, 1,
                    [&](int i) { return growingWord(QSize(120, 80), QStringLiteral("胜利"), red, i, 6); });
    ok &= animation(root, pk + "apng/come_on.png", QSize(120, 80), 6, 80, 1,
                    [&](int i) { return growingWord(QSize(120, 80), QStringLiteral("加油"), blue, i, 6); });

    // Emblems and animals in three sizes.
    struct Size
    {
        // Last part of the file name, after the underscore.
        const char *suffix;
        // Side of the emblem picture in pixels.
        int emblem;
        // Side of the animal picture in pixels; smaller than the emblem in each row, so the animal
        // fits inside the disc.
        int animal;
    };
    // Each row gives eight files: two emblems, the four animals and the second copies of panda and
    // fox. That makes 24 in all.
    const Size sizes[] = {{"small", 64, 44}, {"mid", 200, 140}, {"big", 220, 150}};
    for (const Size &s : sizes) {
        ok &= save(emblem(blue, s.emblem), root, pk + QStringLiteral("emblem_panda_%1.png").arg(s.suffix));
        ok &= save(emblem(red, s.emblem), root, pk + QStringLiteral("emblem_fox_%1.png").arg(s.suffix));
        for (const Animal &a : kAnimals)
            ok &= save(animalFace(a, s.animal), root, pk + QStringLiteral("animal/%1_%2.png").arg(a.name, s.suffix));
        // The same drawing as animal/panda_ of this size, saved again under the shorter name; the
        // fox is treated likewise. A change to animalFace() reaches both copies.
        ok &= save(animalFace(kAnimals[0], s.animal), root, pk + QStringLiteral("panda_%1.png").arg(s.suffix));
        ok &= save(animalFace(kAnimals[1], s.animal), root, pk + QStringLiteral("fox_%1.png").arg(s.suffix));
    }

    // Matching.
    ok &= save(mask(700, 768, QColor(30, 90, 255, 200), true), root, pk + "mask_blue.png");
    ok &= save(mask(700, 768, QColor(255, 60, 60, 200), false), root, pk + "mask_red.png");
    ok &= save(glow(300, 300, QColor(120, 200, 255, 200)), root, pk + "lg.png");
    ok &= save(glow(300, 300, QColor(255, 140, 140, 200)), root, pk + "hg.png");
    ok &= save(textPicture(120, 140, QStringLiteral("V"), Qt::transparent, QColor("#6EC1FF"), 130), root, pk + "V.png");
    ok &= save(textPicture(120, 140, QStringLiteral("S"), Qt::transparent, QColor("#FF8A8A"), 130), root, pk + "S.png");

    // Result.
    ok &= save(glow(300, 300, QColor(255, 200, 60, 220)), root, pk + "bj_victory.png");
    ok &= save(glow(300, 300, QColor(80, 160, 255, 220)), root, pk + "bj_fail.png");
    ok &= save(chest(160, 130, false), root, pk + "box.png");
    // Four frames of 120 ms, repeated endlessly because plays is 0. Odd frames lift the chest by 3
    // pixels, which makes it shake. Its lid starts at about y 36, so nothing is cut off at the
    // top.
    ok &= animation(root, pk + "apng/gold_box.png", QSize(160, 130), 4, 120, 0, [&](int i) {
        QImage image = canvas(160, 130);
        QPainter p(&image);
        p.drawImage(QPoint(0, i % 2 ? -3 : 0), chest(160, 130, false));
        return image;
    });
    // Two closed frames and then two open ones, 160 ms each way; it plays once and ends open.
    ok &= animation(root, pk + "apng/box_open.png", QSize(160, 130), 4, 80, 1,
                    [&](int i) { return i < 2 ? chest(160, 130, false) : chest(160, 130, true); });
    // Three coins fall 22 pixels a frame, each next one 32 pixels further right and 10 lower. The
    // first starts at y -30, just above the picture, and is at 80 in the last frame; the third
    // ends at 100, still inside the height of 140.
    ok &= animation(root, pk + "apng/gold_fall.png", QSize(120, 140), 6, 60, 1, [&](int i) {
        QImage image = canvas(120, 140);
        QPainter p(&image);
        for (int c = 0; c < 3; ++c)
            p.drawImage(QPoint(15 + c * 32, -30 + i * 22 + c * 10), coin(30));
        return image;
    });

    // These three are used under common folders, so their paths are written out from root instead
    // of starting with group or pk.
    ok &= save(defaultPhoto(), root, "imageDir/common/defaultPhoto.png");
    ok &= save(sequenceSheet(), root, "images/groupSequence.png");
    ok &= save(checkMark(), root, "images/groupCheck.png");
    return ok;
}

// A plain avatar: a coloured disc with a letter.
QImage avatar(const QColor &colour, const QString &letter)
{
    // The colour goes in with the canvas and no shape is drawn here; the letter is all that is
    // painted over it.
    QImage image = canvas(96, 96, colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, letter);
    return image;
}

// Writes five avatars under the second folder. The small letter goes into the file name and its
// capital onto the picture: "a" gives avatar-a.png showing A.
bool drawAvatars(const QString &filesRoot)
{
    const struct
    {
        const char *name;
        QColor colour;
    } avatars[] = {
        {"a", QColor("#4A7BF7")}, {"b", QColor("#F7A14A")}, {"c", QColor("#41C78A")},
        {"d", QColor("#C74AF7")}, {"e", QColor("#F74A6B")},
    };
    bool ok = true;
    for (const auto &a : avatars)
        ok &= save(avatar(a.colour, QString::fromLatin1(a.name).toUpper()), filesRoot,
                   QStringLiteral("teampk/avatar-%1.png").arg(QLatin1String(a.name)));
    return ok;
}

// Carries the second folder from main() to the drawing function, which captures nothing and is
// handed just the first one. Empty means that no avatars are wanted.
QString g_filesRoot;

} // namespace

// The second folder must be stored before run() is called, as the drawing function reads it. With
// one folder given, argc is 2 and argv[2] is not read as a path. fromLocal8Bit() decodes the
// argument in the system's encoding, so folder names beyond ASCII work.
int main(int argc, char **argv)
{
    if (argc > 2)
        g_filesRoot = QString::fromLocal8Bit(argv[2]);
    return artkit::run(argc, argv, [](const QString &root) {
        // The avatars are drawn even if a picture failed, and the failure is still reported
        // through ok.
        bool ok = drawPictures(root);
        if (!g_filesRoot.isEmpty())
            ok &= drawAvatars(g_filesRoot);
        return ok;
    });
}
