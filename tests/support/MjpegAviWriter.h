#pragma once

#include <QColor>
#include <QString>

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

} // namespace testsupport
