// Draws the marker panel's plain pictures (frames, symbols and short texts,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kworeplay_artgen client/replay/images
#include "artkit/ArtKit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using artkit::canvas;
using artkit::save;

const QString kFolder = QStringLiteral("imageDir/interactiveMarkup/");

// A rounded card filled with a colour, with an optional word in its middle.
QImage card(int w, int h, const QColor &fill, const QString &word = QString(), qreal radius = 8)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, w, h), radius, radius);
    if (!word.isEmpty()) {
        QFont font;
        font.setPixelSize(qMax(11, h / 5));
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(QRectF(0, 0, w, h * 0.75), Qt::AlignCenter, word);
    }
    return image;
}

// The shade along an item's bottom edge, under its title and time.
QImage shade(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    QLinearGradient gradient(0, h * 0.55, 0, h);
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 0, 160));
    p.fillRect(QRectF(0, 0, w, h), gradient);
    return image;
}

// A round tab icon: a ring, filled when the tab is picked.
QImage icon(const QColor &colour, bool picked, bool flag)
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.setBrush(picked ? colour : Qt::transparent);
    p.drawEllipse(QRectF(3, 3, 34, 34));
    p.setPen(QPen(picked ? Qt::white : colour, 2));
    if (flag) {
        p.drawLine(QPointF(15, 11), QPointF(15, 29));
        QPainterPath banner;
        banner.moveTo(15, 11);
        banner.lineTo(27, 15);
        banner.lineTo(15, 19);
        p.drawPath(banner);
    } else {
        p.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("?"));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        struct Kind
        {
            const char *name;
            QColor colour;
            QString word;
        };
        const Kind kinds[] = {{"default", QColor("#5A6270"), QStringLiteral("标记")},
                              {"vote", QColor("#3E7BFA"), QStringLiteral("投票")},
                              {"redPacket", QColor("#E8453C"), QStringLiteral("红包")},
                              {"interaction", QColor("#1EA672"), QStringLiteral("互动题")},
                              {"courseRecommend", QColor("#F29A2E"), QStringLiteral("推荐")}};
        for (const Kind &kind : kinds) {
            ok &= save(card(263, 148, kind.colour, kind.word), root, kFolder + kind.name + "169.png");
            ok &= save(card(196, 148, kind.colour, kind.word), root, kFolder + kind.name + "43.png");
        }
        ok &= save(shade(263, 148), root, kFolder + "mark169.png");
        ok &= save(shade(196, 148), root, kFolder + "mark43.png");
        ok &= save(card(223, 52, QColor(255, 255, 255, 40), QStringLiteral("播放时点击标记按钮即可添加标记"), 26), root,
                   kFolder + "markTip.png");
        ok &= save(card(216, 28, QColor(255, 255, 255, 40), QStringLiteral("加载失败，点击重试"), 14), root,
                   kFolder + "loadFail.png");
        ok &= save(icon(QColor("#FFC233"), true, true), root, kFolder + "markIcon.png");
        ok &= save(icon(QColor("#CCCCCC"), false, true), root, kFolder + "markDefaultIcon.png");
        ok &= save(icon(QColor("#33C3FF"), true, false), root, kFolder + "interactionIcon.png");
        ok &= save(icon(QColor("#CCCCCC"), false, false), root, kFolder + "interactionDefaultIcon.png");
        return ok;
    });
}
