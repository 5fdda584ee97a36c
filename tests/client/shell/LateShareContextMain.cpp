// The application object of these tests is made as the client makes it:
// sharing OpenGL contexts asked for, and the shared context standing in
// before it, on an X server of the program's own (software OpenGL).
#include "LateShareContextTest.h"

#include "shell/KWOLateShareContext.h"
#include <XvfbServer.h>

#include <QApplication>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

KWOLateShareContext *g_shareContext = nullptr;

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    testsupport::XvfbServer xvfb({"-screen", "0", "1280x800x24"});
    if (!xvfb.ok()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testsupport::ScopedDisplay display(xvfb.display());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KWOLateShareContext shareContext;
    g_shareContext = &shareContext;
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The context went with the application object, and Qt no longer
    // names it.
    if (QOpenGLContext::globalShareContext()) {
        std::fprintf(stderr, "the shared context outlived the application object\n");
        result = 1;
    }
    return result;
}
