#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QVector>

namespace apng {

// One frame to write: its picture, where it goes on the canvas, its delay
// as a fraction of a second and its dispose (0 none, 1 background,
// 2 previous) and blend (0 source, 1 over) operations.
struct ApngFrame
{
    QImage image;
    QPoint offset;
    int delayNum = 100;
    int delayDen = 1000;
    int dispose = 0;
    int blend = 0;
};

// Writes animated PNG files (RGBA, 8 bits) with Qt's PNG writer for each
// frame's image data. Used to make the kit's pictures and test fixtures.
class ApngWriter
{
public:
    // numPlays 0 means endless. The first frame must cover the canvas; it
    // doubles as the still picture that plain PNG readers show.
    static QByteArray write(const QSize &canvas, const QVector<ApngFrame> &frames, int numPlays);
    static bool writeFile(const QString &path, const QSize &canvas, const QVector<ApngFrame> &frames, int numPlays);
};

} // namespace apng
