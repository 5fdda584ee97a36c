#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QPainter;

namespace testsupport {

// Writes a small video file for the player tests: an AVI holding one
// Motion-JPEG stream whose frames are plain colours drawn here (no sound).
// The frames change colour each second, so a picture shows where the
// video is. Returns false when the file cannot be written.
struct MjpegAviSpec
{
    int seconds = 4;
    int framesPerSecond = 10;
    int width = 160;
    int height = 120;
};

bool writeMjpegAvi(const QString &path, const MjpegAviSpec &spec = {});

// The same with frames of its own: paint draws over each plain frame (the
// frame's index given), stored at that JPEG quality (0 to 100).
using MjpegFramePainter = std::function<void(QPainter &painter, int frame)>;
bool writeMjpegAvi(const QString &path, const MjpegAviSpec &spec, const MjpegFramePainter &paint, int quality);

} // namespace testsupport
