#pragma once

// Shared ground of the picture generators that draw the client's plain
// pictures (shapes, colours and short texts) into a folder of the tree.
#include "apng/ApngWriter.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>
#include <functional>

namespace artkit {

// A transparent (or filled) ARGB picture.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent);
// Saves a PNG at root/relative (creating its folders) and says so on stdout.
bool save(const QImage &image, const QString &root, const QString &relative);
// Frames of whole pictures shown delayMs each, the canvas cleared between them.
QVector<apng::ApngFrame> frames(const QVector<QImage> &images, int delayMs);
// Writes an animated PNG at root/relative and says so on stdout.
bool saveApng(const QString &root, const QString &relative, const QSize &size, const QVector<apng::ApngFrame> &frames,
              int numPlays);
// The generator's main: a GUI application, the images folder as the one
// argument, then draw(root); the exit code tells whether everything was written.
int run(int argc, char **argv, const std::function<bool(const QString &root)> &draw);

} // namespace artkit
