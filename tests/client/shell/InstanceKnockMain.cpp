// The application object of these tests is the client's own, listening
// under a name in the test's temporary folder, so that the tests can knock
// on its instance server as a later start of the client would.
#include "shell/KWOSingleApplication.h"
#include <TempDir.h>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::TempDir folder;
    KWOSingleApplication app(QString::fromStdString(folder.file("instance")), argc, argv);
    if (app.isRunning())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
