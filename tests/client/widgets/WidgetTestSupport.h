#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QVector>

namespace widgettest {

// Makes the "apng" plug-in of the program folder available.
void loadApngPlugin();

// A sprite sheet of columns x rows frames, frame i filled with frameColor(i).
QPixmap *spriteSheet(int columns, int rows, const QSize &frame = QSize(10, 10));
QColor frameColor(int index);

// Writes an animated PNG of `frames` single-colour frames (delay ms each).
bool writeApng(const QString &path, int frames, int plays, int delayMs = 20);

// Whether the image holds more than one colour.
bool hasContent(const QImage &image);

} // namespace widgettest
