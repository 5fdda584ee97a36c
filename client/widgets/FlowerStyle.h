#pragma once

#include <QColor>

namespace kwowidgets {

// The look of one falling flower: a square of a colour, turned by an angle.
struct FlowerStyle
{
    QColor color;
    double angle = 0; // degrees, 0 to 89
    int size = 10;    // side of the square, 10 to 19
};

} // namespace kwowidgets
