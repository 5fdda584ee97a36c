// Draws the room layouts' plain status pictures (a symbol and a short text,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kworooms_artgen client/rooms/images
#include "artkit/ArtKit.h"

#include <QImage>
#include <QPainter>

namespace {

using artkit::canvas;
using artkit::save;

// A status card: a round symbol over one line of grey text.
QImage status(int w, int h, const QColor &accent, const QString &text, bool cross)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = h * 0.18;
    const QPointF c(w / 2.0, h * 0.38);
    p.setPen(QPen(accent, r * 0.16));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    if (cross) {
        p.drawLine(c + QPointF(-r * 0.45, -r * 0.45), c + QPointF(r * 0.45, r * 0.45));
        p.drawLine(c + QPointF(-r * 0.45, r * 0.45), c + QPointF(r * 0.45, -r * 0.45));
    } else {
        QPolygonF play;
        play << c + QPointF(-r * 0.3, -r * 0.45) << c + QPointF(r * 0.5, 0) << c + QPointF(-r * 0.3, r * 0.45);
        p.setBrush(accent);
        p.drawPolygon(play);
    }
    QFont font;
    font.setPixelSize(qMax(12, h / 12));
    p.setFont(font);
    p.setPen(QColor("#999999"));
    p.drawText(QRectF(0, h * 0.62, w, h * 0.2), Qt::AlignCenter, text);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    return artkit::run(argc, argv, [](const QString &root) {
        bool ok = true;
        ok &= save(status(240, 180, QColor("#1ED278"), QStringLiteral("未开始"), false), root,
                   "images/normal_camera_notstart.png");
        ok &= save(status(400, 300, QColor("#1ED278"), QStringLiteral("课程还未开始"), false), root,
                   "images/normal_live_notstart.png");
        ok &= save(status(240, 180, QColor("#BBBBBB"), QStringLiteral("已下课"), true), root,
                   "images/normal_camera_off.png");
        ok &= save(status(400, 300, QColor("#BBBBBB"), QStringLiteral("课程已结束"), true), root,
                   "images/normal_live_over.png");
        ok &= save(status(400, 300, QColor("#1ED278"), QStringLiteral("老师正在赶来"), false), root,
                   "imageDir/common/livingAlready.png");
        ok &= save(status(400, 300, QColor("#FF8282"), QStringLiteral("网络异常"), true), root,
                   "imageDir/common/livingNetError.png");
        // The cartoon stand layout: before and after the lesson.
        ok &= save(status(400, 300, QColor("#FFB400"), QStringLiteral("课程还未开始"), false), root,
                   "imageDir/cartoonStandRoom/cartoonStandLivingNotStarted.png");
        ok &= save(status(400, 300, QColor("#FFFFFF"), QStringLiteral("本节课已结束"), true), root,
                   "imageDir/cartoonStandRoom/cartoonStandLivingFinish.png");
        // The cartoon sit layout: the screen's status pictures and the
        // camera icon of its camera status card.
        ok &= save(status(400, 300, QColor("#FFD25A"), QStringLiteral("课程还未开始"), false), root,
                   "imageDir/cartoonSitRoom/cartoonSitRoomNotStarted.png");
        ok &= save(status(400, 300, QColor("#FFFFFF"), QStringLiteral("课程已结束"), true), root,
                   "imageDir/cartoonSitRoom/cartoonSitRoomFinish.png");
        const auto camera = [] {
            QImage image = canvas(64, 64);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 128));
            p.drawRoundedRect(QRectF(6, 18, 36, 28), 6, 6);
            p.drawPolygon(QPolygonF({QPointF(44, 32), QPointF(58, 22), QPointF(58, 42)}));
            return image;
        };
        ok &= save(camera(), root, "imageDir/cartoonSitRoom/cartoonSitRoomCamera.png");
        return ok;
    });
}
