// The voice score popup on an X server in memory: its recording page and
// its result page, pictured and kept as the test's artefacts.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The share of the rectangle's pixels that differ from the room's colour.
double paintedShare(const QImage &image, const QRect &area)
{
    int painted = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            painted += QColor(image.pixel(x, y)) != QColor("#3A6EA5");
    return all ? double(painted) / all : 0;
}

} // namespace

TEST(VoiceScoreOnAnXServer, RecordingAndResultPages)
{
    testsupport::XvfbServer server({"-screen", "0", "1024x768x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_VOICESCORE_SHOT_PROGRAM), {work}, testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    const QImage recording(work + QStringLiteral("/voiceScoreRecording.png"));
    const QImage result(work + QStringLiteral("/voiceScoreResult.png"));
    ASSERT_FALSE(recording.isNull());
    ASSERT_FALSE(result.isNull());
    // The room's top stays clear; the strip along the bottom holds the
    // darkened band with the microphone, then the result's picture.
    const QRect top(0, 0, recording.width(), 200);
    const QRect strip(0, recording.height() - 120, recording.width(), 110);
    EXPECT_LT(paintedShare(recording, top), 0.02);
    EXPECT_GT(paintedShare(recording, strip), 0.5);
    EXPECT_GT(paintedShare(result, QRect(result.width() / 2 - 100, result.height() - 240, 200, 200)), 0.3);

    const QString artefacts = QString::fromUtf8(KWO_VOICESCORE_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"voiceScoreRecording.png", "voiceScoreResult.png"}) {
        QFile::remove(artefacts + '/' + name);
        EXPECT_TRUE(QFile::copy(work + '/' + name, artefacts + '/' + name));
    }
}
