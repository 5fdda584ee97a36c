// Draws the plain pictures of the home window into the folder given as the
// first argument (client/mainwindow/images). Run it again after changing a
// picture; the pictures are checked in and compiled into the library.
#include "artkit/ArtKit.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

using artkit::canvas;
using artkit::save;

// The empty course page: a stack of blank cards and a line of grey text.
QImage emptyCourses()
{
    const int w = 390, h = 203;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E6F8EE"));
    p.drawRoundedRect(QRectF(w / 2.0 - 70, 24, 140, 100), 12, 12);
    p.setBrush(QColor("#1ED278"));
    p.drawRoundedRect(QRectF(w / 2.0 - 50, 44, 100, 12), 6, 6);
    p.setBrush(QColor("#BDEFD3"));
    p.drawRoundedRect(QRectF(w / 2.0 - 50, 68, 70, 10), 5, 5);
    p.drawRoundedRect(QRectF(w / 2.0 - 50, 88, 86, 10), 5, 5);
    QFont font;
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(QColor("#999999"));
    p.drawText(QRectF(0, h - 60, w, 40), Qt::AlignCenter, QStringLiteral("暂无课程"));
    return image;
}

// The product's word mark on the title bar.
QImage logo(const QColor &colour, const QString &text)
{
    QImage image = canvas(112, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 2, 20, 20), 5, 5);
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(26, 0, 86, 24), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

QImage closeCross()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#666666"), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
    return image;
}

QImage tip()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#FFB020"));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
    p.drawPoint(QPointF(8, 12));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        ok &= save(emptyCourses(), root, "images/nocourse.png");
        ok &= save(closeCross(), root, "images/closeBtn.png");
        ok &= save(tip(), root, "images/fileSaveTip.png");
        ok &= save(logo(QColor("#1ED278"), QStringLiteral("棠溪课堂")), root, "imageDir/title/titleLogo.png");
        ok &= save(logo(QColor("#4A7BF7"), QStringLiteral("棠溪课堂")), root, "imageDir/title/titleLogo_didir.png");
        return ok;
    });
}
