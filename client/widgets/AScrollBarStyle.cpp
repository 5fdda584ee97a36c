/*
 * Builds the style sheet text for a vertical scroll bar by filling two numbers into a fixed
 * template.
 */
#include "widgets/AScrollBarStyle.h"

QString AScrollBarStyle::vertical(int radius, int width)
{
    // The first arg fills every %1, the second %2, so their order matters: vertical(4, 8) gives a
    // bar 8px wide with corners of 4px. The percent signs of the alpha values are followed by a
    // bracket, not a digit, so arg leaves them alone. Zero-height line buttons take up no room at
    // the ends.
    return QStringLiteral(
               "QScrollBar:vertical {width:%2px;padding-right:2px;background: rgba(0,0,0,0);margin: 0px 0px 0px 0px;"
               "border-radius: %1px;border: none;}QScrollBar::handle:vertical {background: rgba(0, 0, 0, 20%);"
               "border-radius: %1px;border: none;}QScrollBar::handle:vertical:hover {background: rgba(0, 0, 0, 30%);"
               "margin: 0px 0px 0px 0px;border-radius: %1px;border: none;}QScrollBar::handle:vertical:pressed "
               "{background: rgba(0, 0, 0,40%);margin: 0px 0px 0px 0px;border-radius: %1px;border: none;}"
               "QScrollBar::add-line:vertical {background: transparent;height: 0px;subcontrol-position: bottom;"
               "subcontrol-origin: margin;}QScrollBar::sub-line:vertical {background: transparent;height: 0px;"
               "subcontrol-position: top;subcontrol-origin: margin;}QScrollBar::up-arrow:vertical, "
               "QScrollBar::down-arrow:vertical {border: 1px solid grey;width: %1px;height: %1px;background: white;}"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}")
        .arg(radius)
        .arg(width);
}
