// The group room's panel, report dialog and settlement under an X server in
// memory, pictured; the pictures are kept as the test's artefacts.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Runs the picture program in a process of its own on a private display, then reads the four
// pictures back, checks them and copies them to the artefacts folder. manyColours looks at every
// seventh pixel in both directions and stops collecting at 16 different colours, so an empty or
// evenly filled picture fails at little cost.
bool manyColours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (seen.size() < 16)
                seen.insert(image.pixel(x, y));
    return seen.size() >= 16;
}

} // namespace

TEST(GroupRoomOnAnXServer, PanelDialogAndSettlementArePictured)
{
    // The screen has to be larger than the 1220 x 718 room, or part of the window would be missing
    // from the pictures.
    testsupport::XvfbServer server({"-screen", "0", "1600x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));
    QDir().mkpath(work);

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_GROUP_SHOT_PROGRAM), {work}, testsupport::qstr(tmp.path()));
    // The exit code means something only for a program that ended, hence the assertion first.
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    const QString artefacts = QString::fromUtf8(KWO_GROUP_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"handsUpMode.png", "speakMode.png", "reportDialog.png", "settlement.png"}) {
        const QImage image(work + "/" + name);
        EXPECT_EQ(image.size(), QSize(1220, 718)) << name;
        EXPECT_TRUE(manyColours(image)) << name;
        // QFile::copy does not overwrite, so a picture left by an earlier run has to go first.
        // Removing one that does not exist merely returns false.
        QFile::remove(artefacts + "/" + name);
        EXPECT_TRUE(QFile::copy(work + "/" + name, artefacts + "/" + name)) << name;
    }
}
