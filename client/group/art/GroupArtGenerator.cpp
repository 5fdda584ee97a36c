// Draws the special-course panel's plain pictures (shapes and colours, no
// artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kwogroup_artgen client/group/images
#include "artkit/ArtKit.h"

#include <QDir>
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

// The camera tile's round buttons: a camera or a microphone, struck through
// when the device is off.
QImage deviceButton(bool camera, bool off)
{
    const int side = 44;
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(off ? QColor(255, 255, 255, 60) : QColor(30, 210, 120));
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setBrush(Qt::white);
    if (camera) {
        p.drawRoundedRect(QRectF(10, 15, 17, 14), 3, 3);
        QPolygonF lens;
        lens << QPointF(28, 20) << QPointF(35, 16) << QPointF(35, 28) << QPointF(28, 24);
        p.drawPolygon(lens);
    } else {
        p.drawRoundedRect(QRectF(18, 10, 8, 16), 4, 4);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(14, 16, 16, 14), 180 * 16, 180 * 16);
        p.drawLine(QPointF(22, 30), QPointF(22, 34));
    }
    if (off) {
        p.setPen(QPen(QColor(240, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(32, 32));
    }
    return image;
}

// The small microphone mark in the corner of the camera tile.
QImage microphoneMark(bool open)
{
    const int side = 24;
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setBrush(open ? QColor(30, 210, 120) : QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(9, 4, 6, 11), 3, 3);
    p.setPen(QPen(p.brush().color(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 8, 12, 10), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 18), QPointF(12, 21));
    if (!open) {
        p.setPen(QPen(QColor(240, 60, 60), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
    }
    return image;
}

// What the camera tile shows while there is no video: a camera outline
// with a short text.
QImage cameraPlaceholder()
{
    QImage image = canvas(204, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(62, 18, 56, 44), 8, 8);
    p.drawPolygon(QPolygonF() << QPointF(122, 32) << QPointF(142, 22) << QPointF(142, 58) << QPointF(122, 48));
    QFont font;
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRectF(0, 78, 204, 30), Qt::AlignCenter, QStringLiteral("摄像头未开启"));
    return image;
}

// A round portrait for the test server's teammates: a coloured disc with
// a head and shoulders.
QImage portrait(const QColor &colour)
{
    const int side = 96;
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(QRectF(32, 18, 32, 32));
    p.drawEllipse(QRectF(18, 56, 60, 56));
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
        ok &= save(deviceButton(true, false), root, folder + "closeCamera.png");
        ok &= save(deviceButton(true, true), root, folder + "openCamera.png");
        ok &= save(deviceButton(false, false), root, folder + "closeMicrophone.png");
        ok &= save(deviceButton(false, true), root, folder + "openMicrophone.png");
        ok &= save(microphoneMark(true), root, folder + "microphoneOpened.png");
        ok &= save(microphoneMark(false), root, folder + "microphoneClosed.png");
        ok &= save(cameraPlaceholder(), root, folder + "defaultBackground.png");
        // Teammates' portraits that the local school server hands out.
        const QString files = QDir(root).absoluteFilePath("../../../tools/school-sim/data/files");
        const QColor portraits[] = {QColor(255, 153, 0), QColor(0, 153, 255), QColor(153, 102, 255),
                                    QColor(0, 180, 120), QColor(240, 80, 120)};
        for (int i = 0; i < 5; ++i)
            ok &= save(portrait(portraits[i]), files, QStringLiteral("special/avatar%1.png").arg(i + 1));
        return ok;
    });
}
