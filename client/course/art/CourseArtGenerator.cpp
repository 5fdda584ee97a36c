// Draws the plain pictures of the course screens into the folder given as
// the first argument (client/course/images). Run it again after changing a
// picture; the pictures are checked in and compiled into the library.
#include "artkit/ArtKit.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using artkit::canvas;
using artkit::save;

// The rounded tile under every type icon of the material rows.
QImage tile(const QColor &colour)
{
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The tile covers 2 to 46 on both axes, which leaves a clear edge of 2 pixels on each side of
    // the 48 pixel picture.
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    return image;
}

// A tile with a short text.
QImage typeIcon(const QColor &colour, const QString &text)
{
    // The painter used in tile has ended with that function, so a second one may open the image
    // here.
    QImage image = tile(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // No family is named, so the glyphs come from the default font of the machine that runs the
    // generator, and the pictures can differ between machines.
    QFont font;
    // A single character is drawn at 16 pixels; "PDF", with three, drops to 13 to fit the tile.
    font.setPixelSize(text.size() > 2 ? 13 : 16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// A tile with a white page whose corner is folded and three lines of text:
// the icon of a material of any other kind.
QImage documentIcon(const QColor &colour)
{
    QImage image = tile(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The page spans 14 to 35 across and 10 to 38 down. The line from (28, 10) to (35, 17) cuts
    // off the 7 pixel corner where the fold is drawn.
    QPainterPath page;
    page.moveTo(14, 10);
    page.lineTo(28, 10);
    page.lineTo(35, 17);
    page.lineTo(35, 38);
    page.lineTo(14, 38);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The fold is a lighter shade of the tile's own colour, so it stands out from both the white
    // page and the tile.
    p.setBrush(colour.lighter(140));
    p.drawPolygon(QPolygonF({QPointF(28, 10), QPointF(28, 17), QPointF(35, 17)}));
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // The lines start below the fold, which ends at 17. Their round caps add 1 pixel at each end,
    // so they reach from 17 to 32 and stay inside the page.
    for (const qreal y : {22.0, 27.0, 32.0})
        p.drawLine(QPointF(18, y), QPointF(31, y));
    return image;
}

// A picture with a light frame and a line of grey text in the middle.
QImage notice(int w, int h, const QString &text, const QColor &accent)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The two 48s are radii. At 390 x 203 the disc is centred on (195, 71.5) and ends at 119.5,
    // well above the text band, which runs from 143 to 183. A much lower picture would make the
    // two overlap.
    p.drawEllipse(QPointF(w / 2.0, h / 2.0 - 30), 48, 48);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w / 2.0 - 18, h / 2.0 - 30), QPointF(w / 2.0 + 18, h / 2.0 - 30));
    QFont font;
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor("#999999"));
    p.drawText(QRectF(0, h - 60, w, 40), Qt::AlignCenter, text);
    return image;
}

// Draws an arrowhead pointing right. The points stay 1.5 pixels from the sides because the 2 pixel
// pen reaches 1 pixel past them.
QImage chevron(const QColor &colour)
{
    QImage image = canvas(8, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(1.5, 2), QPointF(6.5, 8), QPointF(1.5, 14)}));
    return image;
}

// Draws the two diagonals of a 10 pixel square centred in the picture; the close button uses it in
// three colours for its normal, hover and pressed states.
QImage cross(const QColor &colour)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
    return image;
}

// Draws an arrowhead pointing left, its tip at (8, 12) and both arms running 7 pixels across and 7
// down or up.
QImage backArrow(const QColor &colour)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
    return image;
}

// The ellipses overlap and share one colour without an outline, so they merge into a single shape.
// The white dots come last, or the green would cover them.
QImage chatBubble()
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1ED278"));
    p.drawEllipse(QRectF(1, 3, 15, 13));
    p.drawEllipse(QRectF(8, 8, 15, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5, 8, 2.5, 2.5));
    p.drawEllipse(QRectF(10, 8, 2.5, 2.5));
    return image;
}

} // namespace

// Hands artkit::run a function that draws and saves each picture below the given root. The &=
// still calls save after an earlier failure, where && would skip it, so one failed picture does
// not hold back the rest, and the result is true only if every save succeeded.
int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        ok &= save(typeIcon(QColor("#3DA9FC"), QStringLiteral("图")), root, "imageDir/learningFiles/picture.png");
        ok &= save(typeIcon(QColor("#FF9F1C"), QStringLiteral("音")), root, "imageDir/learningFiles/audio.png");
        ok &= save(typeIcon(QColor("#9B5DE5"), QStringLiteral("视")), root, "imageDir/learningFiles/video.png");
        ok &= save(typeIcon(QColor("#EF476F"), QStringLiteral("PDF")), root, "imageDir/learningFiles/pdf.png");
        ok &= save(typeIcon(QColor("#1ED278"), QStringLiteral("课")), root, "imageDir/learningFiles/folder.png");
        ok &= save(documentIcon(QColor("#5C7CFA")), root, "imageDir/learningFiles/document.png");
        ok &= save(chevron(QColor("#999999")), root, "imageDir/learningFiles/nextLesson.png");
        // The style sheet of the close button in StudentSelectListWidget names this file and the
        // next two, so a renamed picture has to be renamed there as well.
        ok &= save(cross(QColor("#999999")), root, "imageDir/common/studentSelectedListClosed.png");
        ok &= save(cross(QColor("#1ED278")), root, "imageDir/common/studentSelectedListClosedHover.png");
        ok &= save(cross(QColor("#0D9266")), root, "imageDir/common/studentSelectedListClosedPressed.png");
        ok &= save(backArrow(QColor("#333333")), root, "imageDir/title/titleBack.png");
        ok &= save(backArrow(QColor("#1ED278")), root, "imageDir/title/titleBackHover.png");
        ok &= save(backArrow(QColor("#0D9266")), root, "imageDir/title/titleBackPressed.png");
        ok &= save(notice(390, 203, QStringLiteral("暂无学习资料"), QColor("#DDDDDD")), root, "images/noFiles.png");
        ok &= save(notice(390, 203, QStringLiteral("网络连接失败，请检查网络"), QColor("#FFB4A2")), root,
                   "images/networkerror.png");
        ok &= save(chatBubble(), root, "images/wechat.png");
        return ok;
    });
}
