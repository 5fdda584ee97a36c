#include "LateShareContextTest.h"

#include "shell/KWOLateShareContext.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <QtTestHelpers.h>

#include <gtest/gtest.h>

bool openGLDriverLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = maps.readAll();
    return text.contains("_dri.so") || text.contains("libLLVM");
}

namespace {

// The application object made no context of its own: the OpenGL driver is
// not loaded until the shared context is made, which every later context
// (a window's OpenGL widget among them) then shares with. Made once.
TEST(LateShareContext, TheSharedContextIsMadeWhenAskedAndSharedByLaterOnes)
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->isValid());
    EXPECT_FALSE(openGLDriverLoaded());

    ASSERT_TRUE(g_shareContext->create());
    EXPECT_EQ(QOpenGLContext::globalShareContext(), shared);
    EXPECT_TRUE(shared->isValid());
    EXPECT_TRUE(g_shareContext->create());
    EXPECT_EQ(QOpenGLContext::globalShareContext(), shared);

    QOpenGLContext later;
    later.setShareContext(shared);
    ASSERT_TRUE(later.create());
    EXPECT_TRUE(QOpenGLContext::areSharing(&later, shared));

    QWidget window;
    auto *tile = new QOpenGLWidget(&window);
    (new QVBoxLayout(&window))->addWidget(tile);
    window.resize(320, 180);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return tile->isValid(); }, 10000));
    EXPECT_TRUE(QOpenGLContext::areSharing(tile->context(), shared));
}

} // namespace
