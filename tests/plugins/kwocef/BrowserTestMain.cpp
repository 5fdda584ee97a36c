// Main of the browser tests: the engine's helper processes run without the
// sandbox on the test machines (the browser layer itself prepares the
// engine when it is loaded, as it does in the client). One application, one
// browser engine and one set of local services serve every test.
#include "BrowserEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        BrowserEnvironment::create();
        result = RUN_ALL_TESTS();
    }
    // The browser engine writes its cache until the application object is
    // gone; only then is the temporary folder removed.
    BrowserEnvironment::destroy();
    return result;
}
