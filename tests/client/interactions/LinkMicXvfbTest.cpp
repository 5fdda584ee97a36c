// The video link-mic window on an X server in memory: its waiting page and a
// chosen student's video, pictured and kept as the test's artefacts.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QColor>
#include <gtest/gtest.h>

namespace {

// The share of the rectangle's pixels that have the waiting page's grey.
double greyShare(const QImage &image, const QRect &area)
{
    int grey = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            grey += QColor(image.pixel(x, y)) == QColor("#F5F5F5");
    return all ? double(grey) / all : 0;
}

} // namespace

TEST(LinkMicOnAnXServer, WaitingPageAndChosenStudentsVideo)
{
    testsupport::XvfbServer server({"-screen", "0", "1024x768x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_LINKMIC_SHOT_PROGRAM), {work}, testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    const QImage waiting(work + QStringLiteral("/linkMicWaiting.png"));
    const QImage onStage(work + QStringLiteral("/linkMicOnStage.png"));
    ASSERT_FALSE(waiting.isNull());
    ASSERT_FALSE(onStage.isNull());
    // The video area (inside the window's margins): plain grey while waiting,
    // the student's frames once on stage (the program checks the tile got them).
    const QRect video(40 + 5 + 12 + 20, 40 + 5 + 12 + 40, 240, 150);
    EXPECT_GT(greyShare(waiting, video), 0.8);
    EXPECT_LT(greyShare(onStage, video), 0.05);

    const QString artefacts = QString::fromUtf8(KWO_LINKMIC_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"linkMicWaiting.png", "linkMicOnStage.png"}) {
        QFile::remove(artefacts + '/' + name);
        EXPECT_TRUE(QFile::copy(work + '/' + name, artefacts + '/' + name));
    }
}
