#include "common/FreedMemoryRelease.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <QtTestHelpers.h>

#include <gtest/gtest.h>

using kwo::FreedMemoryRelease;

// The release comes once per object, after the event loop deleted it (its
// children with it), never while it is alive.
TEST(FreedMemoryRelease, ReleasesOnceAfterTheObjectIsGone)
{
    const int before = FreedMemoryRelease::releaseCount();
    auto *popup = new QObject;
    new QObject(popup);
    FreedMemoryRelease::afterDestroyed(popup);
    FreedMemoryRelease::afterDestroyed(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(FreedMemoryRelease::releaseCount(), before);

    bool gone = false;
    QObject::connect(popup, &QObject::destroyed, [&gone] { gone = true; });
    // Deleted later from an event, as a pop-up closed by a click.
    QTimer::singleShot(0, popup, &QObject::deleteLater);
    ASSERT_TRUE(testsupport::waitUntil([&] { return FreedMemoryRelease::releaseCount() > before; }, 5000));
    EXPECT_TRUE(gone);
    QCoreApplication::processEvents();
    EXPECT_EQ(FreedMemoryRelease::releaseCount(), before + 1);
}
