#pragma once

#include <QSize>

// Scales a size designed for a 1366 x 768 layout into the space at hand,
// keeping its aspect ratio.
QSize scaledSizeForScreen(int designWidth, int designHeight, int availableWidth, int availableHeight);
