#pragma once

// How the step pictures of the end-to-end cases differ.

#include <QImage>

// The share of pixels that differ between two pictures of the same size.
double changedShare(const QImage &a, const QImage &b);

// True when the picture is not of one colour (something is drawn).
bool hasContent(const QImage &picture);
