// Draws the interaction cards' plain pictures (shapes, colours and short
// texts, no artwork) into the folder given on the command line, in the layout
// of images/ beside this tool, and the demo course poster of the local school
// server. Run it again after changing a picture:
//   kwocards_artgen client/interactions/images
#include "artkit/ArtKit.h"

#include <QDir>
#include <QPainter>

namespace {

using artkit::canvas;
using artkit::save;

// Shared by several cards so that their faces match: green for the correct disc and the sign-in
// and check buttons, orange for the submit disc and the streak badges, red for the error disc.
const QColor kGreen(0x1E, 0xD2, 0x78);
const QColor kOrange(0xFB, 0x89, 0x40);
const QColor kRed(0xFF, 0x82, 0x82);

// Sizes the font in pixels, not points, so a text fills the same share of its picture whatever the
// screen resolution. No family is named, so the glyphs come from the default font of the machine
// that runs the tool. px must be above zero.
QFont pixelFont(int px, bool bold = true)
{
    QFont font;
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

// A rounded face with an optional centred text.
QImage face(int w, int h, const QColor &fill, int radius, const QString &text = QString(),
            const QColor &ink = Qt::white, const QColor &border = Qt::transparent)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A fully transparent border, the default, means no pen at all; any other gives a 2 px
    // outline.
    p.setPen(border.alpha() ? QPen(border, 2) : QPen(Qt::NoPen));
    p.setBrush(fill);
    // The inset of 1 px leaves room for the outer half of the 2 px outline. For w = 604 the shape
    // runs from x = 1 to 603 and its outline reaches 0 and 604, so no edge is cut.
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), radius, radius);
    if (!text.isEmpty()) {
        // The text size follows the height alone, in whole numbers: 56 gives 504 / 20 = 25 px, and
        // 10 px is the least. The width plays no part, so check that a longer label still fits.
        p.setFont(pixelFont(qMax(10, h * 9 / 20)));
        p.setPen(ink);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    }
    return image;
}

QImage coin(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0x8A, 0x00), 2));
    p.setBrush(QColor(0xFF, 0xC8, 0x2E));
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    // The letter is half the side: coin(36) gets an 18 px letter on a disc 34 px across, inset by
    // 1 px for its outline as in face().
    p.setFont(pixelFont(side / 2));
    p.setPen(QColor(0xB8, 0x6A, 0x00));
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("G"));
    return image;
}

QImage diamond(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4F, 0xB8, 0xFF));
    // The corners run clockwise from the top left. For 32 x 25 the flat top spans x = 6.4 to 25.6,
    // the shoulders lie at y = 8.75 and the tip is at (16, 24). The count given to drawPolygon
    // must match this array.
    const QPointF points[] = {{w * 0.2, 1}, {w * 0.8, 1}, {w - 1.0, h * 0.35}, {w / 2.0, h - 1.0}, {1, h * 0.35}};
    p.drawPolygon(points, 5);
    return image;
}

// A movie of a disc with a symbol that pops (full, small, growing back to
// full), played once; its first and last pictures are the full disc, so a
// stopped movie shows the result whichever frame it rests on.
QVector<apng::ApngFrame> resultFrames(const QSize &size, const QColor &colour,
                                      const std::function<void(QPainter &, const QRectF &)> &symbol)
{
    QVector<apng::ApngFrame> frames;
    // Shrinks at once, grows past full size and settles. With a delay of 1/12 second a frame, the
    // eight frames last about 0.67 seconds. Keep 1.0 at both ends.
    const qreal scales[] = {1.0, 0.5, 0.65, 0.8, 0.95, 1.08, 1.04, 1.0};
    for (const qreal scale : scales) {
        QImage image = canvas(size.width(), size.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The disc takes three quarters of the width so that the overshoot still fits: in a 240 px
        // picture it is 180 px at scale 1.0 and 194.4 px at 1.08. A scale above 1.33 would be cut
        // off.
        const qreal side = size.width() * 0.75 * scale;
        const QRectF disc((size.width() - side) / 2, (size.height() - side) / 2, side, side);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(disc);
        // The stroke shrinks and grows with the disc, 15 px at a side of 180, so the symbol keeps
        // its proportions through the pop. The pen is set here for the symbol callback, which only
        // has to draw lines.
        p.setPen(QPen(Qt::white, side / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        symbol(p, disc);
        // The painter is closed before the image is copied into the frame, so the frame takes a
        // finished picture.
        p.end();
        apng::ApngFrame frame;
        frame.image = image;
        frame.delayNum = 1;
        frame.delayDen = 12;
        frames.append(frame);
    }
    return frames;
}

// Turns fractions of r into a point, which lets a symbol follow the disc at every scale. In a full
// disc from 30 to 210, at(r, 0.5, 0.5) is (120, 120).
QPointF at(const QRectF &r, qreal x, qreal y)
{
    return {r.left() + r.width() * x, r.top() + r.height() * y};
}

QImage poster()
{
    QImage image = canvas(480, 360, QColor(0x2E, 0x7D, 0x5B));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD4, 0x5C));
    // The disc ends at y = 180, above the title's box that starts at 200, so a change of either
    // must keep them apart.
    p.drawEllipse(QRectF(300, 40, 140, 140));
    p.setFont(pixelFont(44));
    p.setPen(Qt::white);
    p.drawText(QRect(30, 200, 420, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("暑期写作课"));
    p.setFont(pixelFont(24, false));
    p.drawText(QRect(30, 260, 420, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("12 讲 · 小班直播"));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        // Gathered with &=, which does not short-circuit: after a failed save the remaining
        // pictures are still written, and the result is true only if all succeeded.
        bool ok = true;
        ok &= save(coin(36), root, "imageDir/common/gold.png");

        // Answer card.
        ok &= save(face(604, 128, Qt::white, 24, QString(), Qt::white, QColor(0xE6, 0xE6, 0xE6)), root,
                   "imageDir/interactWidget/answer/answerBackground.png");
        const QSize movie(240, 240);
        ok &= artkit::saveApng(root, "imageDir/interactWidget/answer/apng/correct.png", movie,
                               resultFrames(movie, kGreen,
                                            [](QPainter &p, const QRectF &r) {
                                                // The two strokes of the tick share the point (0.44,
                                                // 0.68), where the round caps close the corner.
                                                p.drawLine(at(r, 0.28, 0.52), at(r, 0.44, 0.68));
                                                p.drawLine(at(r, 0.44, 0.68), at(r, 0.74, 0.36));
                                            }),
                               1);
        ok &= artkit::saveApng(root, "imageDir/interactWidget/answer/apng/error.png", movie,
                               resultFrames(movie, kRed,
                                            [](QPainter &p, const QRectF &r) {
                                                p.drawLine(at(r, 0.32, 0.32), at(r, 0.68, 0.68));
                                                p.drawLine(at(r, 0.68, 0.32), at(r, 0.32, 0.68));
                                            }),
                               1);
        ok &= artkit::saveApng(root, "imageDir/interactWidget/answer/apng/submit.png", movie,
                               resultFrames(movie, kOrange,
                                            [](QPainter &p, const QRectF &r) {
                                                // A shaft and two head strokes, all three ending at
                                                // (0.7, 0.5), make an arrow to the right.
                                                p.drawLine(at(r, 0.3, 0.5), at(r, 0.7, 0.5));
                                                p.drawLine(at(r, 0.55, 0.35), at(r, 0.7, 0.5));
                                                p.drawLine(at(r, 0.55, 0.65), at(r, 0.7, 0.5));
                                            }),
                               1);
        // The streak number goes into both the label and the file name, for 2 to 6. Longer streaks
        // share the separate "6+" picture below, in a deeper orange.
        for (int run = 2; run <= 6; ++run)
            ok &= save(face(140, 56, kOrange, 28, QStringLiteral("连对%1").arg(run)), root,
                       QStringLiteral("imageDir/interactWidget/answer/continue_correct_%1.png").arg(run));
        ok &= save(face(140, 56, QColor(0xF0, 0x5A, 0x28), 28, QStringLiteral("连对6+")), root,
                   "imageDir/interactWidget/answer/continue_correct_6+.png");

        // Sign-in card.
        ok &= save(face(288, 275, Qt::white, 24, QString(), Qt::white, QColor(0xFF, 0xC8, 0x2E)), root,
                   "imageDir/interactWidget/sign/signBackground.png");
        ok &= save(face(288, 275, QColor(0xFF, 0xF7, 0xE0), 24, QString(), Qt::white, QColor(0xFF, 0xC8, 0x2E)), root,
                   "imageDir/interactWidget/sign/signSucceedBackground.png");
        {
            QImage contents = canvas(192, 24);
            QPainter p(&contents);
            p.setFont(pixelFont(18, false));
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.drawText(QRect(0, 0, 192, 24), Qt::AlignCenter, QStringLiteral("老师发起了签到"));
            // Ends the painter before the image is handed to save(), while it is still in scope.
            p.end();
            ok &= save(contents, root, "imageDir/interactWidget/sign/signContents.png");
        }
        ok &= save(face(144, 50, kGreen, 25, QStringLiteral("签到")), root,
                   "imageDir/interactWidget/sign/signButton.png");
        ok &= save(face(144, 50, kGreen, 25, QStringLiteral("好的")), root,
                   "imageDir/interactWidget/sign/signSucceedButton.png");
        ok &= save(diamond(32, 25), root, "imageDir/interactWidget/sign/signDiamond.png");

        // Pushed-question notice.
        ok &= save(face(194, 124, Qt::white, 16, QString(), Qt::white, QColor(0xE6, 0xE6, 0xE6)), root,
                   "imageDir/CheckInteractiveProblem/checkInteractiveProblemBackground.png");
        // The three button states differ only in colour, so the button does not shift when they
        // are swapped. The factors are percentages: 115 means 15 percent lighter or darker. No
        // text is drawn into them.
        ok &= save(face(120, 33, kGreen, 16), root, "imageDir/CheckInteractiveProblem/checkBtn.png");
        ok &= save(face(120, 33, kGreen.lighter(115), 16), root, "imageDir/CheckInteractiveProblem/checkBtnHover.png");
        ok &= save(face(120, 33, kGreen.darker(115), 16), root, "imageDir/CheckInteractiveProblem/checkBtnPress.png");

        // Course recommendation.
        {
            QImage hot = canvas(20, 20);
            QPainter p(&hot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xFF, 0x5A, 0x1D));
            p.drawEllipse(QRectF(3, 6, 14, 13));
            // The tip's base at y = 9 lies inside the ellipse, which starts at y = 6, so the two
            // shapes join into one flame without a gap.
            p.drawPolygon(QPolygonF({{6, 9}, {10, 1}, {14, 9}}));
            p.end();
            ok &= save(hot, root, "imageDir/interactWidget/courseRecommend/icon_hot.png");
        }
        ok &= save(face(24, 24, QColor(0xF5, 0xF5, 0xF5), 12, QStringLiteral("-"), QColor(0x66, 0x66, 0x66)), root,
                   "imageDir/interactWidget/courseRecommend/fold.png");
        ok &= save(face(24, 24, QColor(0xF5, 0xF5, 0xF5), 12, QStringLiteral("+"), QColor(0x66, 0x66, 0x66)), root,
                   "imageDir/interactWidget/courseRecommend/fold_checked.png");
        ok &= save(face(88, 32, QColor(0xFF, 0x7C, 0x1D), 16, QStringLiteral("去报名")), root,
                   "imageDir/interactWidget/courseRecommend/enter.png");
        ok &= save(face(88, 32, QColor(0xFF, 0x7C, 0x1D).lighter(115), 16, QStringLiteral("去报名")), root,
                   "imageDir/interactWidget/courseRecommend/enter_hover.png");

        // The local school server's demo poster (a name with two dots).
        ok &= save(poster(), QDir(root).absoluteFilePath("../../../tools/school-sim/data/files"),
                   "demo/course.summer.png");
        return ok;
    });
}
