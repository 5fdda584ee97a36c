// The device test under an X server in memory, opened from the main
// window's title bar: the camera page shows the stand-in camera's picture.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

TEST(DeviceTestOnAnXServer, TheCameraPageShowsThePreview)
{
    testsupport::XvfbServer server({"-screen", "0", "1600x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("run"));

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_PREVIEW_SHOT_PROGRAM), {work, QString::fromUtf8(KWO_TEST_SOUND)},
        testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the picture was not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    const QString picture = work + QStringLiteral("/deviceTestCamera.png");
    QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(436, 577));
    // Kept as the test's artefact.
    const QString artefacts = QString::fromUtf8(KWO_DEVICETEST_SCREENSHOTS);
    QDir().mkpath(artefacts);
    QFile::remove(artefacts + QStringLiteral("/deviceTestCamera.png"));
    EXPECT_TRUE(QFile::copy(picture, artefacts + QStringLiteral("/deviceTestCamera.png")));
    QFile::remove(artefacts + QStringLiteral("/deviceTestDropDown.png"));
    EXPECT_TRUE(QFile::copy(work + QStringLiteral("/deviceTestDropDown.png"),
                            artefacts + QStringLiteral("/deviceTestDropDown.png")));
}
