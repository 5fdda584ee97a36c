// Draws the home screens' plain pictures (shapes, colours and short texts,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwohome_artgen client/home/images
#include "artkit/ArtKit.h"

#include <QImage>
#include <QPainter>

namespace {

using artkit::canvas;
using artkit::save;

// A rounded tag with a short text, for subject badges and course-type tags.
QImage tag(int w, int h, const QColor &colour, const QString &text, int radius = 4)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    QFont font;
    // The text follows the tag's height: 48 gives 48 * 2 / 3 = 32 pixels. The width plays no part,
    // so a longer text needs a wider tag.
    font.setPixelSize(h * 2 / 3);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    return image;
}

// A rounded button face with a border, used for the filter drop-down.
QImage buttonFace(const QColor &fill, const QColor &border, bool arrowUp)
{
    QImage image = canvas(138, 42);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset lets the 1-pixel border, which is drawn centred on its path, fall on
    // whole pixels within 138 x 42. Radius 21 exceeds half of the 41 height, so the ends become
    // full half circles.
    p.drawRoundedRect(QRectF(0.5, 0.5, 137, 41), 21, 21);
    p.setPen(QPen(border, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Centre of the arrow, near the right end: up runs (107,24), (112,19), (117,24) and down runs
    // (107,19), (112,24), (117,19).
    const qreal cx = 112, cy = 21;
    if (arrowUp) {
        p.drawLine(QPointF(cx - 5, cy + 3), QPointF(cx, cy - 2));
        p.drawLine(QPointF(cx, cy - 2), QPointF(cx + 5, cy + 3));
    } else {
        p.drawLine(QPointF(cx - 5, cy - 2), QPointF(cx, cy + 3));
        p.drawLine(QPointF(cx, cy + 3), QPointF(cx + 5, cy - 2));
    }
    return image;
}

// A title-bar icon: a symbol drawn by `symbol` in the given colour.
template <typename Symbol>
QImage titleIcon(const QColor &colour, Symbol symbol)
{
    // The symbol gets a painter with a round 2-pixel pen and no fill, and draws only shapes. That
    // lets one symbol be reused in each state's colour, and both lambdas and plain functions fit
    // the template.
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    symbol(p);
    return image;
}

// A chevron on a 10 x 10 canvas; its strokes lie between y 3.5 and 6.5, so up and down mirror each
// other about the middle.
QImage arrow(const QColor &colour, bool up)
{
    QImage image = canvas(10, 10);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (up) {
        p.drawLine(QPointF(2, 6.5), QPointF(5, 3.5));
        p.drawLine(QPointF(5, 3.5), QPointF(8, 6.5));
    } else {
        p.drawLine(QPointF(2, 3.5), QPointF(5, 6.5));
        p.drawLine(QPointF(5, 6.5), QPointF(8, 3.5));
    }
    return image;
}

QImage defaultPhoto()
{
    QImage image = canvas(96, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#D8F5E6"));
    p.drawEllipse(QRectF(0, 0, 96, 96));
    p.setBrush(QColor("#1ED278"));
    // The head is 32 wide from x = 32, so it is centred on 48.
    p.drawEllipse(QRectF(32, 18, 32, 32));
    // The shoulders: angles are in sixteenths of a degree and run anticlockwise from three
    // o'clock, so 0 with a span of 180 * 16 draws the upper half of the box, from y = 56 to 88.
    // The box's lower half reaches past the canvas to 120 but is not drawn.
    p.drawChord(QRectF(16, 56, 64, 64), 0, 180 * 16);
    return image;
}

// The settings menu's entries, drawn as the title bar's icons are.

// Device test: a camera with its lens.
void cameraSymbol(QPainter &p)
{
    // The body spans x 3 to 16, the side wedge starts at that edge, and the lens sits at the
    // body's centre, (9.5, 12).
    p.drawRoundedRect(QRectF(3, 7, 13, 10), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(16, 10.5), QPointF(21, 8), QPointF(21, 16), QPointF(16, 13.5)}));
    p.drawEllipse(QPointF(9.5, 12), 2.2, 2.2);
}

// File folder: a folder with its tab.
void folderSymbol(QPainter &p)
{
    p.drawPolygon(
        QPolygonF({QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 19), QPointF(3, 19)}));
    // This line sets the folder's front off from its tab.
    p.drawLine(QPointF(3, 11), QPointF(21, 11));
}

// Rendering: a screen on its stand with a spark of drawing on it.
void renderSymbol(QPainter &p)
{
    p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
    p.drawLine(QPointF(12, 16), QPointF(12, 20));
    p.drawLine(QPointF(8, 20), QPointF(16, 20));
    // The zigzag stays inside the screen, which spans x 3 to 21 and y 4 to 16.
    p.drawPolyline(QPolygonF({QPointF(7, 13), QPointF(10, 9), QPointF(13, 11.5), QPointF(17, 7)}));
}

// The live icon: three bars rising and falling, looping endlessly.
bool livingIcon(const QString &root)
{
    const QSize size(48, 48);
    QVector<apng::ApngFrame> frames;
    // One row per frame, one height per bar. The bars stand on y = 40, so a height of 14 covers y
    // 26 to 40 and the tallest, 30, starts at 10.
    const int heights[4][3] = {{14, 26, 20}, {22, 16, 30}, {30, 22, 14}, {20, 30, 24}};
    for (const auto &h : heights) {
        QImage image = canvas(size.width(), size.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Bars 8 wide at x = 8, 20 and 32 leave 8 pixels free on both sides of the 48.
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(8 + i * 12, 40 - h[i], 8, h[i]), 3, 3);
        // The painter is still in scope, so it is ended before the image is copied into the frame.
        p.end();
        apng::ApngFrame frame;
        frame.image = image;
        // 150/1000 s per frame, so the four frames take 0.6 s a round.
        frame.delayNum = 150;
        frame.delayDen = 1000;
        frames.append(frame);
    }
    return artkit::saveApng(root, QStringLiteral("images/lessonLivingIcon.png"), size, frames, 0);
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        // &= does not short-circuit: the remaining pictures are still written after one fails, and
        // ok then stays false to the end, so the result reports the failure.
        bool ok = true;

        // Course cards (read through the "imageDir" search path).
        const struct
        {
            // Base name of the picture: the row "math", "数" becomes imageDir/allCourse/math.png.
            // The labels are UTF-8 bytes, hence fromUtf8 below.
            const char *file;
            const char *label;
            const char *colour;
        } subjects[] = {{"chinese", "语", "#F5A623"}, {"math", "数", "#4A90E2"},      {"english", "英", "#9B59B6"},
                        {"physics", "物", "#16A085"}, {"chemistry", "化", "#E67E22"}, {"politics", "政", "#C0392B"},
                        {"history", "历", "#8E6E53"}, {"geography", "地", "#27AE60"}};
        for (const auto &s : subjects)
            ok &= save(tag(44, 48, QColor(s.colour), QString::fromUtf8(s.label), 8), root,
                       QStringLiteral("imageDir/allCourse/%1.png").arg(QLatin1String(s.file)));
        // Two characters at 32 pixels need about 64, so these tags are 100 wide instead of 44.
        ok &= save(tag(100, 48, QColor("#FF8002"), QStringLiteral("精品"), 8), root, "imageDir/allCourse/boutique.png");
        ok &= save(tag(100, 48, QColor("#7B61FF"), QStringLiteral("专题"), 8), root, "imageDir/allCourse/special.png");

        QImage background = canvas(64, 64, Qt::white);
        ok &= save(background, root, "imageDir/allCourse/courseBackground.png");
        {
            QImage hover = canvas(64, 64, QColor("#F3FCF7"));
            QPainter p(&hover);
            p.setPen(QPen(QColor("#1ED278"), 2));
            // A 2-pixel pen centred on a path 1 pixel in covers the outer two pixels of the image.
            p.drawRect(QRectF(1, 1, 62, 62));
            p.end();
            ok &= save(hover, root, "imageDir/allCourse/courseBackgroundHover.png");
        }
        ok &= save(buttonFace(Qt::white, QColor("#DDDDDD"), false), root, "imageDir/allCourse/courseBtn.png");
        ok &= save(buttonFace(QColor("#F3FCF7"), QColor("#1ED278"), false), root,
                   "imageDir/allCourse/courseBtnHover.png");
        ok &= save(buttonFace(QColor("#E1F7EB"), QColor("#18A860"), false), root,
                   "imageDir/allCourse/courseBtnPressed.png");
        ok &= save(buttonFace(Qt::white, QColor("#1ED278"), true), root, "imageDir/allCourse/coursePopupWidget.png");

        // Title bar.
        ok &= save(arrow(QColor("#999999"), false), root, "imageDir/title/arrowDown.png");
        ok &= save(arrow(QColor("#1ED278"), false), root, "imageDir/title/arrowDownHover.png");
        ok &= save(arrow(QColor("#18A860"), true), root, "imageDir/title/arrowUpPressed.png");
        ok &= save(arrow(QColor("#1ED278"), true), root, "imageDir/title/arrowUpPopupWidget.png");
        const struct
        {
            // The suffix completes the file name and must match what TitleWidget appends: nothing,
            // Hover or Pressed.
            const char *state;
            const char *colour;
        } looks[] = {{"", "#999999"}, {"Hover", "#1ED278"}, {"Pressed", "#18A860"}};
        for (const auto &look : looks) {
            const QColor c(look.colour);
            const QString st = QLatin1String(look.state);
            ok &= save(titleIcon(c,
                                 [](QPainter &p) {
                                     p.drawEllipse(QRectF(8, 8, 8, 8));
                                     // Eight gear teeth, each a stroke from radius 6 to 9 turned
                                     // by another 45 degrees. save and restore reset the
                                     // transform, or the turns would add up.
                                     for (int i = 0; i < 8; ++i) {
                                         p.save();
                                         p.translate(12, 12);
                                         p.rotate(45 * i);
                                         p.drawLine(QPointF(0, 6), QPointF(0, 9));
                                         p.restore();
                                     }
                                 }),
                       root, QStringLiteral("imageDir/title/titleSet%1.png").arg(st));
            ok &= save(titleIcon(c,
                                 [](QPainter &p) {
                                     p.drawRoundedRect(QRectF(3, 5, 18, 14), 3, 3);
                                     p.drawLine(QPointF(7, 10), QPointF(17, 10));
                                     p.drawLine(QPointF(7, 14), QPointF(14, 14));
                                 }),
                       root, QStringLiteral("imageDir/title/officialAccounts%1.png").arg(st));
            ok &= save(titleIcon(c,
                                 [](QPainter &p) {
                                     // An open circle from 60 degrees over 280, leaving a gap of
                                     // 80 on the right. It begins at 12 + 7 * cos 60 = 15.5 across
                                     // and 12 - 7 * sin 60 = 5.9 down, where the arrowhead's two
                                     // strokes meet.
                                     p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
                                     p.drawLine(QPointF(15.5, 5.9), QPointF(19, 5.9));
                                     p.drawLine(QPointF(15.5, 5.9), QPointF(15.5, 2.5));
                                 }),
                       root, QStringLiteral("imageDir/title/titleRefresh%1.png").arg(st));
            ok &= save(titleIcon(c, [](QPainter &p) { p.drawLine(QPointF(5, 12), QPointF(19, 12)); }), root,
                       QStringLiteral("imageDir/title/titleMinimum%1.png").arg(st));
            ok &= save(titleIcon(c, [](QPainter &p) { p.drawRect(QRectF(5, 5, 14, 14)); }), root,
                       QStringLiteral("imageDir/title/titleMaximum%1.png").arg(st));
            ok &= save(titleIcon(c,
                                 [](QPainter &p) {
                                     p.drawLine(QPointF(6, 6), QPointF(18, 18));
                                     p.drawLine(QPointF(6, 18), QPointF(18, 6));
                                 }),
                       root, QStringLiteral("imageDir/title/titleClose%1.png").arg(st));
        }

        // Pictures that the widgets name directly.
        ok &= save(defaultPhoto(), root, "images/defaultPhoto.png");
        {
            QImage badge = canvas(52, 36);
            QPainter p(&badge);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor("#F6F6F6"));
            p.drawRoundedRect(QRectF(0, 0, 52, 36), 8, 8);
            p.end();
            ok &= save(badge, root, "images/lessonNumBackground.png");
        }
        {
            QImage triangle = canvas(88, 88);
            QPainter p(&triangle);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor("#1ED278"));
            // Fills the upper left half of the square, with the right angle in the corner.
            p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(88, 0), QPointF(0, 88)}));
            p.end();
            ok &= save(triangle, root, "images/lessonAnchoringTriangle.png");
        }
        // One grey look each, as the settings entries name no hover or pressed pictures; the file
        // names must match the style sheets in SettingListWidget.
        ok &= save(titleIcon(QColor("#999999"), cameraSymbol), root, "images/deviceTest.png");
        ok &= save(titleIcon(QColor("#999999"), folderSymbol), root, "images/fileSave.png");
        ok &= save(titleIcon(QColor("#999999"), renderSymbol), root, "images/openglConfig.png");
        ok &= livingIcon(root);
        return ok;
    });
}
