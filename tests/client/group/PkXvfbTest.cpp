// The team competition's scoreboard, matching view and final result on an X
// server in memory, pictured and kept as the test's artefacts.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// How many different colours a coarse sample of the picture holds: a page
// that failed to draw is one flat colour.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y) & 0xF0F0F0);
    return colours.size();
}

} // namespace

TEST(TeamCompetitionOnAnXServer, ScoreboardMatchingAndResultArePictured)
{
    testsupport::XvfbServer server({"-screen", "0", "1400x800x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));
    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_PK_SHOT_PROGRAM), {work}, testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    const QString artefacts = QString::fromUtf8(KWO_PK_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"pkScoreboard.png", "pkMatching.png", "pkResult.png"}) {
        const QImage image(work + '/' + name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(colourCount(image), 8) << name;
        QFile::remove(artefacts + '/' + name);
        EXPECT_TRUE(QFile::copy(work + '/' + name, artefacts + '/' + name));
    }
}
