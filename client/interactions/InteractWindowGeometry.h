#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the owner of an interaction web window (the web interaction window,
// the pushed-question window) puts it: over its container from the corner,
// the container's size multiplied by the UI scale factor (the application
// property "scaleFactor"), each product truncated.
class InteractWindowGeometry
{
public:
    // The scale factor over Qt's own; 1 while the property holds no positive
    // number.
    static double scaleFactor();
    static QRect forContainer(const QSize &containerSize);
    // Gives window the geometry for its container.
    static void apply(QWidget *window, const QWidget *container);
};
