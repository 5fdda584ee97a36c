// The device test under an X server in memory, opened from the main
// window's title bar: the camera page shows the stand-in camera's picture.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

TEST(DeviceTestOnAnXServer, TheCameraPageShowsThePreview)
{
    testsupport::XvfbServer server({"-screen", "0", "1600x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("run"));

    QProcess shot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(server.display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", testsupport::qstr(tmp.path()));
    shot.setProcessEnvironment(env);
    shot.start(QStringLiteral(KWO_PREVIEW_SHOT_PROGRAM), {work, QStringLiteral(KWO_TEST_SOUND)});
    ASSERT_TRUE(shot.waitForFinished(60000)) << "the picture was not taken in time";
    const QString errors = QString::fromLocal8Bit(shot.readAllStandardError());
    EXPECT_EQ(shot.exitCode(), 0) << errors.right(2000).toStdString();

    const QString picture = work + QStringLiteral("/deviceTestCamera.png");
    QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(436, 577));
    // Kept as the test's artefact.
    const QString artefacts = QStringLiteral(KWO_DEVICETEST_SCREENSHOTS);
    QDir().mkpath(artefacts);
    QFile::remove(artefacts + QStringLiteral("/deviceTestCamera.png"));
    EXPECT_TRUE(QFile::copy(picture, artefacts + QStringLiteral("/deviceTestCamera.png")));
}
