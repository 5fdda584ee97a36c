#pragma once

#include <QString>

class QPixmap;

namespace kwowidgets {

// One sprite sheet: a grid of frames counted row by row from the top left.
struct SequenceFramesInfo
{
    QString path; // the sheet's file name, for the caller
    int columns = 1;
    int rows = 1;
    int duration = 0;          // ms for one pass over all frames
    int loopCount = 1;         // passes; -1 plays endlessly
    QPixmap *pixmap = nullptr; // the loaded sheet; the widget takes ownership
};

} // namespace kwowidgets
