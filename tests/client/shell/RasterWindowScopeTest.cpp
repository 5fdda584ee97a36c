#include "LateShareContextTest.h"

#include "shell/KWOLateShareContext.h"
#include "shell/KWORasterWindowScope.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <QtTestHelpers.h>

#include <gtest/gtest.h>

namespace {

// A translucent window shown as the login window is: on the screen without
// the OpenGL driver; windows made afterwards can hold OpenGL content again,
// and the shared context, made next as at every start, loads the driver.
TEST(RasterWindowScope, AWindowShownInItLoadsNoOpenGLDriver)
{
    ASSERT_FALSE(openGLDriverLoaded());
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(370, 540);
    {
        KWORasterWindowScope rasterWindows;
        window.show();
        {
            KWORasterWindowScope inner;
        }
        EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    }
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    ASSERT_NE(window.windowHandle(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.windowHandle()->isExposed(); }, 10000));
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_FALSE(openGLDriverLoaded());

    QWidget later;
    later.resize(320, 180);
    later.winId();
    EXPECT_EQ(later.windowHandle()->surfaceType(), QSurface::RasterGLSurface);

    ASSERT_TRUE(g_shareContext->create());
    EXPECT_TRUE(openGLDriverLoaded());
}

} // namespace
