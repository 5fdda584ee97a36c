// Draws the gold counter's plain picture (a coin, no artwork) into the folder
// given on the command line, in the layout of images/ beside this tool:
//   kwogoldcounter_artgen client/interactions/images
#include "artkit/ArtKit.h"

#include <QPainter>

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        QImage coin = artkit::canvas(24, 24);
        QPainter p(&coin);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#E09A10"), 2));
        p.setBrush(QColor("#FFC83C"));
        p.drawEllipse(QRectF(1, 1, 22, 22));
        QFont font;
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor("#B5730A"));
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("G"));
        p.end();
        return artkit::save(coin, root, "imageDir/bottombar/gold.png");
    });
}
