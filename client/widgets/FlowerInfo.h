#pragma once

#include "widgets/FlowerStyle.h"

#include <QPoint>

class AScatterFlowersGraphics;
class QPropertyAnimation;

namespace kwowidgets {

// One flower of the scattered-flowers overlay; item and animation are
// children of the overlay.
struct FlowerInfo
{
    QPoint start; // top-left corner of the item, above the top edge
    QPoint end;   // below the bottom edge
    bool inGroup = false;
    FlowerStyle style;
    AScatterFlowersGraphics *item = nullptr;
    QPropertyAnimation *animation = nullptr;
};

} // namespace kwowidgets
