#pragma once

#include "QtTestHelpers.h"

#include <QApplication>
#include <QSize>
#include <QWidget>

namespace testsupport {

// Shows the window at that size, its minimum size let go, and waits until
// it has the size and laidOut() holds (what the test places depends on the
// layout that follows a new size); false when that did not come in time.
template <typename Pred>
bool showAtSize(QWidget *window, const QSize &size, Pred laidOut)
{
    window->setMinimumSize(0, 0);
    window->resize(size);
    window->show();
    return waitUntil([&] {
        QApplication::processEvents();
        return window->size() == size && laidOut();
    });
}

} // namespace testsupport
