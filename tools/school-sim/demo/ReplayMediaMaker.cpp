// Draws the two videos of the demo replay into data/files/replay/: the
// teacher's camera and the courseware, one minute each, with the lesson's
// time written on every frame so that a picture shows where the replay is.
// Run by hand after changing the demo's replay:
//   school-sim-replay-media tools/school-sim/data/files/replay
#include "MjpegAviWriter.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QString>

#include <cstdio>

namespace {
// At 2 frames a second for 60 seconds each video has 120 frames, so a frame lasts half a second
// and two neighbouring frames show the same clock text.
constexpr int kSeconds = 60;
constexpr int kFramesPerSecond = 2;
constexpr int kQuality = 60;

// Integer division drops the half second: frame 75 gives second 37 and the text 00:37, the same as
// frame 74. Both fields are padded with zeros to two digits.
QString clock(int frame)
{
    const int second = frame / kFramesPerSecond;
    return QStringLiteral("%1:%2").arg(second / 60, 2, 10, QChar('0')).arg(second % 60, 2, 10, QChar('0'));
}

// The page is laid out from the size of the paint device, and from one frame to the next just the
// clock in the bottom line changes.
void courseware(QPainter &p, int frame)
{
    const QRect page(0, 0, p.device()->width(), p.device()->height());
    p.fillRect(page, QColor(250, 250, 250));
    p.fillRect(QRect(0, 0, page.width(), 36), QColor(30, 210, 120));
    p.setPen(Qt::white);
    QFont title;
    title.setPixelSize(18);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(12, 0, page.width() - 24, 36), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("第1课 分数与小数"));
    p.setPen(QColor(40, 40, 40));
    QFont body;
    body.setPixelSize(28);
    p.setFont(body);
    p.drawText(QRect(0, 50, page.width(), 80), Qt::AlignCenter, QStringLiteral("1/2 + 1/4 = ?"));
    // The painter keeps its own copy of the font, so the smaller size takes effect only with the
    // setFont that follows.
    body.setPixelSize(14);
    p.setFont(body);
    p.drawText(QRect(0, page.height() - 28, page.width() - 10, 24), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("回放 %1").arg(clock(frame)));
}

void camera(QPainter &p, int frame)
{
    const QRect view(0, 0, p.device()->width(), p.device()->height());
    p.fillRect(view, QColor(255, 176, 32));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // At a height of 120, r is 24: the head spans y 24 to 72, and the body, a circle of radius 48
    // centred at y 144, starts at y 96 and is cut off by the lower edge.
    const int r = view.height() / 5;
    p.drawEllipse(QPoint(view.center().x(), view.height() * 2 / 5), r, r);
    p.drawEllipse(QPoint(view.center().x(), view.height() + r), r * 2, r * 2);
    // The shapes were drawn with no pen, and text drawn so would not show.
    p.setPen(QColor(60, 60, 60));
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(QRect(4, 2, view.width() - 8, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("王老师 %1").arg(clock(frame)));
}
} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before text can be drawn with fonts.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    testsupport::MjpegAviSpec spec;
    spec.seconds = kSeconds;
    spec.framesPerSecond = kFramesPerSecond;
    spec.width = 320;
    spec.height = 180;
    if (!testsupport::writeMjpegAvi(folder + QStringLiteral("/courseware.avi"), spec, courseware, kQuality))
        return 1;
    // Only the size changes; length and frame rate stay shared, so the same frame number means the
    // same lesson time in both videos.
    spec.width = 160;
    spec.height = 120;
    if (!testsupport::writeMjpegAvi(folder + QStringLiteral("/camera.avi"), spec, camera, kQuality))
        return 1;
    return 0;
}
