// The wait for the windows just shown ends once they are on screen.
#include "shell/KWOFirstPaint.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(FirstPaintTest, EndsWhenTheShownWindowIsExposed)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    EXPECT_TRUE(KWOFirstPaint::waitShown(30000));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->isExposed());
    // With nothing left to show it returns at once.
    EXPECT_TRUE(KWOFirstPaint::waitShown(30000));
}

} // namespace
