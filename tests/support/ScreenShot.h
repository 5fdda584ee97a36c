#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>

#include "QtTestHelpers.h"

class QWidget;

// What the programs that picture widgets under an X server share: letting
// the event loop run, waiting for a window to be on the screen, and writing
// what the screen shows of a widget to a file.
namespace testsupport {

// Waits (at most 10 s) until the widget's window is exposed, then lets the
// layouts and the first paint run for a few more rounds; an OpenGL driver
// loaded by then stays loaded (see keepGLDriverLoaded).
void settleExposed(QWidget *widget, int rounds = 20);
// Keeps the loaded OpenGL driver (Mesa's ".../dri/..._dri.so") in memory to
// the end of the process: unloaded at exit, the blocks that only its globals
// hold would look leaked to the leak checker of a sanitizer build.
void keepGLDriverLoaded();
// The screen's picture of the widget, after settleExposed, saved to file.
bool shootScreen(QWidget *widget, const QString &file, int rounds = 20);
// The picture of the widget's own window, saved to file.
bool shootWindow(QWidget *window, const QString &file);
// {"x", "y", "w", "h"} of a rectangle, for the programs' geometry reports.
QJsonObject rectJson(const QRect &rect);

} // namespace testsupport
