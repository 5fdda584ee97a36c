// Draws the chat's plain pictures (shapes, colours and short texts, no
// artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwochat_artgen client/chat/images
#include "artkit/ArtKit.h"

#include <QPainter>

namespace {

using artkit::canvas;
using artkit::save;

// A round face in `colour` with a short symbol text.
QImage face(int w, int h, const QColor &colour, const QString &symbol)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One pixel stays free on each side of the shorter edge, so the smoothed rim is not clipped. A
    // 24 x 40 picture gets a circle of 22 at (1, 9), centred in the taller canvas.
    const int d = qMin(w, h) - 2;
    const QRectF circle((w - d) / 2.0, (h - d) / 2.0, d, d);
    p.drawEllipse(circle);
    QFont font;
    // Sized in pixels and not in points, so the result does not depend on the screen resolution of
    // the machine that draws it.
    font.setPixelSize(d / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(circle, Qt::AlignCenter, symbol);
    return image;
}

// A rounded badge with a text, for combo pictures and hot words.
QImage badge(int w, int h, const QColor &colour, const QString &text)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The bar covers the middle two thirds of the height, and a radius of half the bar's height
    // makes its ends round. At h = 40 it starts at 6.67, is 26.67 high and has a radius of 13.33.
    p.drawRoundedRect(QRectF(0, h / 6.0, w, h * 2 / 3.0), h / 3.0, h / 3.0);
    QFont font;
    font.setPixelSize(h / 3);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Centred in the whole canvas, which has the same middle as the bar.
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    return image;
}

// A round 40 x 40 button with a symbol text.
QImage roundButton(const QColor &fill, const QColor &ink, const QString &symbol, int size = 40)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Inset by one pixel so that the smoothed edge stays inside the picture.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QFont font;
    font.setPixelSize(size / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, symbol);
    return image;
}

// The popup's rounded background with a pointer at the bottom.
QImage popupBackground(const QColor &fill)
{
    // The same size as HoverDialog's fixed size, which shows this picture over its whole area;
    // change both together.
    QImage image = canvas(382, 88);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The body ends at 76, which leaves the lower 12 rows to the pointer.
    p.drawRoundedRect(QRectF(0, 0, 382, 76), 12, 12);
    // The tip at x 277 is the point AChatOperateWidget::onHotButtonClicked lines up with the
    // middle of the hot-word button; moving it here means changing the offset there. The base
    // starts at 75, one row inside the body, so no gap shows between the two.
    p.drawPolygon(QPolygonF({QPointF(268, 75), QPointF(286, 75), QPointF(277, 87)}));
    return image;
}

} // namespace

// Draws the pictures in one pass inside the callback, with paths relative to the root folder it
// receives. Results are gathered with &=, which does not short-circuit, so one failed save does
// not stop the later ones but still makes the callback return false.
int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        const struct
        {
            const char *name;
            const char *colour;
            const char *symbol;
        } faces[] = {{"emojiSmile", "#FFD24A", "^_^"}, {"emojiCry", "#8CC8FF", "T_T"}, {"emojiOk", "#7DDC8C", "OK"}};
        for (const auto &f : faces) {
            const QString name = QLatin1String(f.name);
            // The popup's version, as large as its 32 x 32 emoji buttons.
            ok &= save(face(32, 32, QColor(f.colour), QLatin1String(f.symbol)), root,
                       QStringLiteral("imageDir/emoji/%1.png").arg(name));
            // The version inside a chat line, with the "Chat" suffix and the 24 x 40 size that
            // emojiTagToHtml writes into its image tag.
            ok &= save(face(24, 40, QColor(f.colour), QLatin1String(f.symbol)), root,
                       QStringLiteral("imageDir/emoji/%1Chat.png").arg(name));
        }
        // The widths 50, 19 and 21 are those of the matching buttons in HoverDialog, so the border
        // images are not stretched.
        ok &= save(badge(50, 32, QColor("#FF8A3D"), QStringLiteral("666")), root, "imageDir/emoji/emoji666.png");
        ok &= save(badge(19, 32, QColor("#FF8A3D"), QStringLiteral("1")), root, "imageDir/emoji/emoji1.png");
        ok &= save(badge(21, 32, QColor("#FF8A3D"), QStringLiteral("2")), root, "imageDir/emoji/emoji2.png");
        // The last word of these three names is the colour word that HoverDialog::setBackground
        // puts into the path.
        ok &= save(popupBackground(QColor(0, 0, 0, 200)), root, "imageDir/emoji/bg_black.png");
        ok &= save(popupBackground(QColor(255, 255, 255, 235)), root, "imageDir/emoji/bg_white.png");
        ok &= save(popupBackground(QColor("#F5F5F5")), root, "imageDir/emoji/bg_grey.png");

        // Covers the same numbers 2 to 6 as the loop in comboTagToHtml, and 62 x 40 is the size
        // given in its HTML; a further combo needs a change in both places.
        for (int n = 2; n <= 6; ++n)
            ok &= save(badge(62, 40, QColor("#FF5A5A"), QStringLiteral("%1连对").arg(n)), root,
                       QStringLiteral("imageDir/combo/combo%1.png").arg(n));
        ok &= save(badge(69, 40, QColor("#FF2D2D"), QStringLiteral("666连对")), root, "imageDir/combo/combo666.png");

        // The input bar's buttons in the three colour sets.
        const struct
        {
            const char *word;
            const char *fill;
            const char *ink;
        } sets[] = {
            {"black", "#66000000", "#FFFFFF"}, {"white", "#19FFFFFF", "#FFFFFF"}, {"grey", "#F5F5F5", "#666666"}};
        // The words are those of colourSet in the input bar, which builds its button picture paths
        // from them; a new set there needs a row here.
        for (const auto &s : sets) {
            const QString word = QLatin1String(s.word);
            // With eight digits the first two are the alpha: "#66000000" is black at 102 of 255,
            // or 40 %, and "#19FFFFFF" is white at 25, the alpha of the white set's input field.
            const QColor fill(QLatin1String(s.fill));
            const QColor ink(QLatin1String(s.ink));
            ok &= save(roundButton(fill, ink, QStringLiteral("师")), root,
                       QStringLiteral("imageDir/chat/btn_filter_%1.png").arg(word));
            // The checked look ignores the set's own colours, so an active filter is the same
            // green in all three.
            ok &= save(roundButton(QColor("#1ED278"), Qt::white, QStringLiteral("师")), root,
                       QStringLiteral("imageDir/chat/btn_filter_%1_checked.png").arg(word));
            ok &= save(roundButton(fill, ink, QStringLiteral("☺")), root,
                       QStringLiteral("imageDir/chat/btn_hot_%1.png").arg(word));
            ok &= save(roundButton(fill, QColor("#1ED278"), QStringLiteral("☺")), root,
                       QStringLiteral("imageDir/chat/btn_hot_%1_hover.png").arg(word));
            ok &= save(roundButton(QColor("#1ED278"), Qt::white, QStringLiteral("☺")), root,
                       QStringLiteral("imageDir/chat/btn_hot_%1_press.png").arg(word));
            // The file name ends in "_disable", as the input bar's style sheet spells it, while
            // the send button's picture below ends in "_disabled".
            ok &= save(roundButton(fill, QColor(128, 128, 128, 128), QStringLiteral("☺")), root,
                       QStringLiteral("imageDir/chat/btn_hot_%1_disable.png").arg(word));
        }
        // The send button has one look for all sets, so its names carry no colour word. It is
        // drawn at 32 instead of the default 40, which fits inside the 40 high input field.
        ok &= save(roundButton(QColor("#1ED278"), Qt::white, QStringLiteral("➤"), 32), root, "imageDir/chat/send.png");
        ok &= save(roundButton(QColor("#18A860"), Qt::white, QStringLiteral("➤"), 32), root,
                   "imageDir/chat/send_hover.png");
        ok &= save(roundButton(QColor("#CCCCCC"), Qt::white, QStringLiteral("➤"), 32), root,
                   "imageDir/chat/send_disabled.png");
        return ok;
    });
}
