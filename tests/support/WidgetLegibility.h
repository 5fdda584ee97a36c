#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QStringList>

class QWidget;

// Checks that the texts of a widget tree can be read on its picture: each
// label's and button's text fits its widget and the widgets around it, no
// two texts lie on each other, and each text stands out from the ground
// behind it.
namespace testsupport {

// Relative luminance of a colour and the contrast ratio of two colours
// (1 for equal colours, 21 for black on white).
double luminance(QRgb colour);
double contrast(QRgb a, QRgb b);
// The colour seen where a colour, with its alpha, is drawn over a ground.
QRgb blend(const QColor &colour, QRgb ground);
// The colour that most pixels of the area (less the part left out) have:
// the ground behind a text.
QRgb groundColour(const QImage &shot, const QRect &area, const QRect &leaveOut = QRect());

// The faults found, one line each ("<text>: cut", "... overlaps ...", "...
// hidden under ...", "... on ... contrast ..."), on the visible labels and
// buttons under root (lines scrolled out of a list's view left out); shot is
// root's picture (root->grab()). An empty list when every text reads.
QStringList legibilityFaults(const QWidget *root, const QImage &shot, double minContrast = 3.0);

// The faults of where a pop-up lies in its window, one line each: the
// pop-up's rectangle (window coordinates) leaving `area` when that is not
// null ("... leaves ..."), and each visible, enabled control of the pop-up
// (button, slider, text field, list, or a widget with a click signal such as
// a painted button or a picture with the pointing hand) that a click at its centre would
// not reach, because another widget of the window lies over it there or the
// centre is outside the window ("... click at its centre reaches ..."). A
// control in a scroll area's contents is clicked in the part of it in view.
QStringList placementFaults(const QWidget *window, const QWidget *popUp, const QRect &area = QRect());

} // namespace testsupport
