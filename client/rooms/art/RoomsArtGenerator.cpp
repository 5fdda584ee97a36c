// Draws the room layouts' plain status pictures (a symbol and a short text,
// no artwork) into the folder given on the command line, in the layout of
// images/ beside this tool. Run it again after changing a picture:
//   kworooms_artgen client/rooms/images
#include "artkit/ArtKit.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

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

// The room transition, frame by frame: a sky-blue curtain with clouds and
// stars closes in as a shrinking round window over the room, holds with a
// star in the middle while the room changes behind it, and opens again.
// Frames of 40 ms: closed from frame kClose (the room changes 1400 ms
// after the start) to frame kOpen.
constexpr int kFrames = 56;
constexpr int kClose = 26;
constexpr int kOpen = 40;
constexpr int kFrameW = 640;
constexpr int kFrameH = 360;

void star(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal d = i % 2 ? r * 0.45 : r;
        points << c + QPointF(d * qCos(a), d * qSin(a));
    }
    p.setBrush(colour);
    p.drawPolygon(points);
}

void cloud(QPainter &p, const QPointF &at, qreal s)
{
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(at.x(), at.y() + s * 0.3, s * 1.4, s * 0.7));
    p.drawEllipse(QRectF(at.x() + s * 0.3, at.y(), s * 0.8, s * 0.8));
    p.drawEllipse(QRectF(at.x() + s * 0.8, at.y() + s * 0.15, s * 0.7, s * 0.7));
}

QImage transitionFrame(int index)
{
    // How far the curtain is closed: 0 open, 1 closed, eased.
    qreal closed = 1.0;
    if (index < kClose)
        closed = qreal(index) / kClose;
    else if (index > kOpen)
        closed = 1.0 - qreal(index - kOpen) / (kFrames - 1 - kOpen);
    closed = 1.0 - (1.0 - closed) * (1.0 - closed);

    QImage image = canvas(kFrameW, kFrameH);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(kFrameW / 2.0, kFrameH / 2.0);
    const qreal reach = qSqrt(centre.x() * centre.x() + centre.y() * centre.y()) + 4;
    const qreal hole = reach * (1.0 - closed);
    QPainterPath curtain;
    curtain.addRect(QRectF(0, 0, kFrameW, kFrameH));
    if (hole > 0.5) {
        QPainterPath window;
        window.addEllipse(centre, hole, hole);
        curtain = curtain.subtracted(window);
    }
    QLinearGradient sky(0, 0, 0, kFrameH);
    sky.setColorAt(0, QColor("#5BB8FF"));
    sky.setColorAt(1, QColor("#8FD3FF"));
    p.setBrush(sky);
    p.drawPath(curtain);

    // Clouds and stars ride on the curtain, drifting a little each frame.
    p.setClipPath(curtain);
    const qreal drift = index * 1.5;
    cloud(p, QPointF(40 + drift, 40), 90);
    cloud(p, QPointF(430 - drift, 60), 110);
    cloud(p, QPointF(80 - drift, 250), 100);
    cloud(p, QPointF(470 + drift, 260), 80);
    const QColor gold("#FFD84D");
    star(p, QPointF(250, 60), 10, gold);
    star(p, QPointF(560, 170), 12, gold);
    star(p, QPointF(60, 180), 9, gold);
    star(p, QPointF(380, 320), 11, gold);
    p.setClipping(false);

    // While closed: a big star in a white ring in the middle.
    if (index >= kClose && index <= kOpen) {
        const qreal pulse = 1.0 + 0.06 * qSin((index - kClose) * M_PI / 4);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(centre, 62 * pulse, 62 * pulse);
        star(p, centre, 46 * pulse, QColor("#FFB400"));
    }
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
        for (int i = 0; i < kFrames; ++i)
            ok &= save(transitionFrame(i), root,
                       QStringLiteral("imageDir/common/CATransition/frame_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        return ok;
    });
}
