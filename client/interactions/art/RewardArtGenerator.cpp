// Draws the plain pictures of the praise boards, the thumb-up area, the
// end-of-lesson evaluation, the red packet and the video link-mic window
// (shapes, colours and short texts, no artwork), and their short animated
// pictures, into the folder given on the command line:
//   kworewards_artgen client/interactions/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

using artkit::frames;

using artkit::canvas;
using artkit::save;

// Leaves its font and pen set on p, so a caller that draws outlines afterwards must set its own
// pen again. The brush and any transform stay as they were, and rect is read in the transformed
// coordinates.
void text(QPainter &p, const QRect &rect, const QString &s, int px, const QColor &colour, bool bold = true)
{
    QFont font;
    font.setPixelSize(px);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, s);
}

QImage roundFace(int w, int h, const QColor &fill, const QString &label, int px, const QColor &ink = Qt::white,
                 int radius = -1, const QColor &border = Qt::transparent)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border.alpha() ? QPen(border, 2) : Qt::NoPen);
    p.setBrush(fill);
    // A negative radius stands for half the height, which gives round ends: 120 x 41 gets 20, and
    // a 24 x 24 face becomes a disc. An explicit 0 still gives square corners.
    const int r = radius < 0 ? h / 2 : radius;
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), r, r);
    text(p, QRect(0, 0, w, h), label, px, ink);
    return image;
}

// The thumb-up button: an orange disc with a raised thumb drawn as shapes.
QImage thumb(const QColor &disc)
{
    QImage image = canvas(98, 98);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // The disc is painted first, and the white shapes go on top of it. They overlap or lie close
    // enough to read as one hand.
    p.drawEllipse(QRectF(4, 4, 90, 90));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(28, 46, 12, 28), 3, 3); // cuff
    p.drawRoundedRect(QRectF(42, 44, 30, 30), 7, 7); // fist
    QPainterPath up;
    // The thumb starts at y = 46, below the fist's top edge at 44, so the two white shapes merge.
    // The curve through the control point (56, 20) rounds the tip.
    up.moveTo(44, 46);
    up.lineTo(50, 24);
    up.quadTo(56, 20, 58, 28);
    up.lineTo(56, 46);
    up.closeSubpath();
    p.drawPath(up); // raised thumb
    return image;
}

// One floating praise picture: a small coloured heart or star.
QImage floater(int index)
{
    static const QColor colours[] = {QColor("#FF5A5F"), QColor("#FFB400"), QColor("#00BE7B"),
                                     QColor("#3D8BFF"), QColor("#B25DFF"), QColor("#FF7A2F"),
                                     QColor("#FF4FA3"), QColor("#2BC4D9"), QColor("#8BC34A")};
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // index counts from 1 and must not be lower: 1 takes the first colour, 9 the last, and 10
    // would start again at the first. The 9 must follow the length of the table.
    p.setBrush(colours[(index - 1) % 9]);
    QPainterPath path;
    // Odd numbers give hearts and even ones stars, so 1 to 9 make five hearts and four stars.
    if (index % 2) { // heart
        // Runs from the bottom tip up the left side to the notch at (20, 12) and down the right.
        // The halves mirror each other about x = 20, so a point moved on one side needs its
        // partner at 40 - x moved too.
        path.moveTo(20, 36);
        path.cubicTo(2, 22, 4, 6, 14, 6);
        path.cubicTo(18, 6, 20, 10, 20, 12);
        path.cubicTo(20, 10, 22, 6, 26, 6);
        path.cubicTo(36, 6, 38, 22, 20, 36);
    } else { // star
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart alternate between the outer radius 18 and the inner
            // radius 8. The start at -90 degrees puts the first tip straight up, at (20, 3), since
            // y grows downwards.
            const double r = i % 2 ? 8 : 18;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(20 + r * std::cos(a), 21 + r * std::sin(a));
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
    }
    p.drawPath(path);
    return image;
}

QImage cross(int side, const QColor &ink, const QColor &disc)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(0, 0, side, side));
    // The extra 1 px keeps the stroke visible on small buttons: a side of 24 gives 3 px, and 32
    // gives about 3.7 px.
    p.setPen(QPen(ink, side / 12.0 + 1, Qt::SolidLine, Qt::RoundCap));
    // The margin keeps the strokes well inside the disc: for a side of 32 they run from 10.24 to
    // 21.76 on both axes.
    const qreal m = side * 0.32;
    p.drawLine(QPointF(m, m), QPointF(side - m, side - m));
    p.drawLine(QPointF(side - m, m), QPointF(m, side - m));
    return image;
}

QImage gradientPanel(int w, int h, const QColor &top, const QColor &bottom, int radius)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient is set in picture coordinates, from y = 0 to h, so the panel shows the full
    // range from top to bottom colour whatever its height.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    return image;
}

QImage diamond(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(side * 0.2, side * 0.3);
    path.lineTo(side * 0.8, side * 0.3);
    path.lineTo(side * 0.95, side * 0.45);
    path.lineTo(side * 0.5, side * 0.92);
    path.lineTo(side * 0.05, side * 0.45);
    // Closing the path draws the last edge, from the left shoulder back to the top left corner,
    // with the outline as well as the fill.
    path.closeSubpath();
    p.setPen(QPen(QColor("#2A7BD8"), 2));
    p.setBrush(QColor("#7FD3FF"));
    p.drawPath(path);
    return image;
}

// The red packet: a red card with a gold clasp, tilted by angle degrees.
QImage redPacket(const QSize &size, qreal angle, qreal lidOpen)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre before rotating, so the packet rocks about its middle. All
    // coordinates below count from that centre.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(angle);
    // The card takes 70 by 76 percent of the picture, and the margin holds its corners when it
    // tilts: at 200 x 260 and 4 degrees they reach about 77 px sideways, of 100 available.
    const QRectF body(-size.width() * 0.35, -size.height() * 0.38, size.width() * 0.7, size.height() * 0.76);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E8322E"));
    p.drawRoundedRect(body, 14, 14);
    p.setBrush(QColor("#C91F1B"));
    // The lid's edge rises as it opens: for a card 197.6 px high lidH is 69.2 closed, 34.6 half
    // open and 0 open. The 14 added below leaves a strip of lid at the top even then. The clasp
    // and its text are placed from lidH, so they move along.
    const qreal lidH = body.height() * 0.35 * (1 - lidOpen);
    p.drawRoundedRect(QRectF(body.left(), body.top(), body.width(), lidH + 14), 14, 14);
    p.setBrush(QColor("#FFD24A"));
    const qreal clasp = body.width() * 0.28;
    p.drawEllipse(QPointF(0, body.top() + lidH), clasp / 2, clasp / 2);
    text(p, QRect(-30, int(body.top() + lidH) - 20, 60, 40), QStringLiteral("开"), 28, QColor("#C91F1B"));
    return image;
}

bool praise(const QString &root)
{
    bool ok = true;
    const QString dir = "imageDir/interactWidget/praise/";
    ok &= save(thumb(QColor("#FF8A00")), root, dir + "praise.png");
    ok &= save(thumb(QColor("#FFA033")), root, dir + "praise_hover.png");
    ok &= save(thumb(QColor("#E07000")), root, dir + "praise_pressed.png");
    // The file names 1.png to 9.png carry the same number that picks the shape and colour in
    // floater().
    for (int i = 1; i <= 9; ++i)
        ok &= save(floater(i), root, dir + QString::number(i) + ".png");
    ok &= save(roundFace(24, 24, QColor("#14A078"), QStringLiteral("我"), 14), root, dir + "me.png");
    ok &= save(gradientPanel(720, 180, QColor("#FF9A3D"), QColor("#FF6A3D"), 16), root, dir + "praiseBG.png");
    ok &= save(roundFace(260, 70, QColor("#FFB400"), QStringLiteral("表扬榜"), 40, Qt::white, 35), root,
               dir + "biaoyangbang.png");
    ok &= save(cross(32, Qt::white, QColor(0, 0, 0, 90)), root, dir + "close.png");
    // Only the opacity of the black disc changes on hover, from 90 to 150.
    ok &= save(cross(32, Qt::white, QColor(0, 0, 0, 150)), root, dir + "close_hover.png");
    return ok;
}

bool evaluation(const QString &root)
{
    bool ok = true;
    const QString dir = "imageDir/TeacherEvaluation/";
    ok &= save(gradientPanel(356, 200, QColor("#FFE7B8"), QColor("#FFF8EA"), 8), root,
               dir + "evaluationBackground.png");
    QImage finish = gradientPanel(400, 366, QColor("#FFF1D6"), QColor("#FFFFFF"), 24);
    {
        // The inner block ends the painter before the panel is saved.
        QPainter p(&finish);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#00BE7B"), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(160, 90), QPointF(190, 120));
        p.drawLine(QPointF(190, 120), QPointF(245, 60));
    }
    ok &= save(finish, root, dir + "evaluationFinish.png");
    ok &= save(cross(24, QColor("#666666"), QColor("#EEEEEE")), root, dir + "close.png");
    const struct
    {
        // The name becomes part of the file names, while the label is UTF-8 text and has to go
        // through fromUtf8. Each level gives two pictures: a grey one, and a coloured one with
        // "Checked" in its name.
        const char *name;
        const char *label;
        QColor colour;
    } levels[] = {{"perfect", "很棒", QColor("#FF8A00")},
                  {"ordinary", "一般", QColor("#3D8BFF")},
                  {"bad", "不满意", QColor("#999999")}};
    for (const auto &level : levels) {
        ok &= save(roundFace(172, 72, QColor("#F5F5F5"), QString::fromUtf8(level.label), 26, QColor("#666666"), 36),
                   root, dir + level.name + ".png");
        ok &= save(roundFace(172, 72, level.colour, QString::fromUtf8(level.label), 26, Qt::white, 36), root,
                   dir + level.name + "Checked.png");
    }
    QImage shade = canvas(128, 128);
    {
        QPainter p(&shade);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 90, 0, 128);
        g.setColorAt(0, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 140));
        QPainterPath disc;
        disc.addEllipse(QRectF(0, 0, 128, 128));
        // The clip keeps the band inside the circle. The band is 38 px high, from y = 90 to the
        // bottom at 128, the same span as the gradient, so it fades in from fully clear without a
        // visible edge.
        p.setClipPath(disc);
        p.fillRect(QRect(0, 90, 128, 38), g);
    }
    ok &= save(shade, root, dir + "teahcerNameShade.png");
    return ok;
}

bool redPacketPictures(const QString &root)
{
    bool ok = true;
    const QString dir = "imageDir/interactWidget/redPacket/";
    ok &= save(diamond(56), root, dir + "redPacketDiamond.png");

    // Count-down: 3, 2, 1 on a gold disc, once.
    QVector<QImage> count;
    // Appended in playing order, so the loop counts down.
    for (int n = 3; n >= 1; --n)
        count.append(roundFace(200, 200, QColor("#FFB400"), QString::number(n), 120, Qt::white, 100));
    ok &= artkit::saveApng(root, dir + "apng/count_down.png", QSize(200, 200), frames(count, 700), 1);

    // The packet to click: it rocks from side to side for as long as it plays.
    const QSize packet(200, 260);
    QVector<QImage> rock;
    // The second 0.0 is needed for the loop: without it the packet would jump from 4 straight to
    // -4 degrees at each repeat.
    for (qreal angle : {-4.0, 0.0, 4.0, 0.0})
        rock.append(redPacket(packet, angle, 0));
    ok &= artkit::saveApng(root, dir + "apng/get.png", packet, frames(rock, 150), 0);

    // The opening, once. The overlay lays its rows over this picture: the
    // result row 116 to 164 px from the top, the cell of the packet to click
    // 202 to 402, the prompt below. The packet is drawn where the packet to
    // click was, at its size; as its lid lifts a light card rises behind it
    // to carry the result row. The first frame, shown while the packet is
    // clicked, is empty.
    const QSize open(440, 540);
    // Centred across: (440 - 154) / 2 = 143. The size is the 200 x 260 packet scaled to a height
    // of 200, where 200 * 200 / 260 is about 154, so the packet is not distorted.
    const QRect cell((open.width() - 154) / 2, 202, 154, 200);
    QVector<QImage> opening{canvas(open.width(), open.height())};
    for (int step = 0; step <= 5; ++step) {
        QImage image = canvas(open.width(), open.height());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The card's top goes 250, 220, 190, 160, 130, 100. In the last frame it covers 100 to 250
        // and so encloses the result row. Multiplying before dividing keeps the whole-number steps
        // exact.
        const int cardTop = 250 - (250 - 100) * step / 5;
        p.setPen(QPen(QColor("#F5C26B"), 3));
        p.setBrush(QColor("#FFF4D6"));
        p.drawRoundedRect(QRectF(100, cardTop, 240, 150), 12, 12);
        // Drawn after the card so that the packet covers it. The divisor must stay 5.0:
        // whole-number division would keep the lid shut until the last step.
        p.drawImage(cell, redPacket(packet, 0, step / 5.0));
        opening.append(image);
    }
    ok &= artkit::saveApng(root, dir + "apng/red_packet_open.png", open, frames(opening, 90), 1);
    return ok;
}

bool linkMic(const QString &root)
{
    return save(roundFace(120, 41, QColor("#FF7A2F"), QStringLiteral("取消举手"), 18), root,
                "imageDir/interactWidget/linkMic/cancel.png");
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        // The groups are independent of each other, and &= runs the later ones even when an
        // earlier one failed.
        bool ok = praise(root);
        ok &= evaluation(root);
        ok &= redPacketPictures(root);
        ok &= linkMic(root);
        return ok;
    });
}
