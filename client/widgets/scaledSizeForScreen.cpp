/*
 * Scales each side by its own screen ratio, then fits the design's proportions into that box.
 */
#include "widgets/scaledSizeForScreen.h"

QSize scaledSizeForScreen(int designWidth, int designHeight, int availableWidth, int availableHeight)
{
    const QSize box(designWidth * availableWidth / 1366, int(designHeight * availableHeight / 768.0));
    // A 100 x 100 design in 1366 x 384 gets a 100 x 50 box and becomes 50 x 50.
    return QSize(designWidth, designHeight).scaled(box, Qt::KeepAspectRatio);
}
