#pragma once

#include <QString>

// The client's thin vertical scroll bar: a transparent groove, a rounded
// grey handle that darkens on hover and press, no arrows.
class AScrollBarStyle
{
public:
    // The style sheet with the handle's corner radius and the bar's width.
    static QString vertical(int radius, int width);
};
