#pragma once

#include "platform/KWOOpenGLProbe.h"

#include <QString>

// The OpenGL probe's answer kept for the machine, so that a start does not
// open a probe window in a child process every time. The file holds the
// answer beside the identity of what the answer depends on: Qt's version,
// the X server (vendor, release, whether it offers GLX), the OpenGL client
// libraries installed (the GLX vendor libraries and the DRI drivers, by
// name, size and time), the graphics devices and the environment variables
// that choose a driver. When the identity differs, or no answer is kept,
// the probe runs again; only an answer of a probe that ran is kept.
class KWOOpenGLProbeCache
{
public:
    explicit KWOOpenGLProbeCache(const QString &filePath);

    // The kept answer when it still holds, else KWOOpenGLProbe::run.
    KWOOpenGLProbe::Result run(int &argc, char **argv, int timeoutMs = 10000);
    // Whether the last run answered from the file.
    bool answeredFromFile() const { return m_fromFile; }

    // The identity of the current OpenGL set-up; empty when no X display
    // can be opened.
    static QString identity();

private:
    QString m_filePath;
    bool m_fromFile = false;
};
