#pragma once

#include <QBitmap>
#include <QPainterPath>
#include <QSize>

class QWidget;

// The rounded outline used by the video tiles and the cartoon layouts: the
// rectangle (0, 0, size) with its two top corners, or all four, cut to arcs
// of the given radius.
QPainterPath roundedMaskPath(const QSize &size, double radius, bool allCorners);
// A 1-bit mask of that outline (set bits are the visible part).
QBitmap roundedMaskBitmap(const QSize &size, double radius, bool allCorners);
// Gives the widget a mask of its current size with rounded corners; a radius
// of 0 leaves the widget as it is.
void setRoundMask(QWidget *widget, int radius, bool allCorners);
