// Draws the special-course panel's plain pictures (shapes and colours, no
// artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwogroup_artgen client/group/images
#include "ArtKit.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

using artkit::canvas;
using artkit::save;

// A tab face: rounded at the top, square at the bottom.
QImage tabFace(const QColor &fill)
{
    const int w = 160, h = 69, r = 16;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    path.lineTo(w - r, 0);
    path.quadTo(w, 0, w, r);
    path.lineTo(w, h);
    path.closeSubpath();
    p.fillPath(path, fill);
    return image;
}

// A card: a rounded, translucent panel.
QImage card(int w, int h, const QColor &top, const QColor &bottom)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0, 0, w, h), 16, 16);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        const QString folder = QStringLiteral("imageDir/interactWidget/specialCourse/");
        bool ok = true;
        ok &= save(tabFace(QColor(255, 255, 255, 40)), root, folder + "specialCourseBtn.png");
        ok &= save(tabFace(QColor(255, 255, 255, 90)), root, folder + "specialCourseBtnPress.png");
        ok &= save(tabFace(QColor(255, 255, 255, 40)), root, folder + "chatBtn.png");
        ok &= save(tabFace(QColor(255, 255, 255, 90)), root, folder + "chatBtnPress.png");
        ok &= save(card(256, 640, QColor(255, 255, 255, 90), QColor(255, 255, 255, 30)), root,
                   folder + "specialCourseBackground.png");
        ok &= save(card(256, 560, QColor(255, 255, 255, 77), QColor(255, 255, 255, 13)), root,
                   folder + "chatBackground.png");
        return ok;
    });
}
