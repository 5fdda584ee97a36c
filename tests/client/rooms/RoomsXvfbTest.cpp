// The room layouts under an X server in memory at the window's size of
// 1220 x 718: pictured, and their parts where the layouts put them.
#include "RoomsTestSupport.h"

#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A missing entry turns into an empty object and so into a rectangle of zeros, which fails the
// comparison instead of stopping the test.
QRect rectOf(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    return QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
}

} // namespace

TEST(RoomsOnAnXServer, LayoutsAtTheWindowSize)
{
    // Larger than the 1220 x 718 window, so the whole window fits on the screen.
    testsupport::XvfbServer server({"-screen", "0", "1600x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));

    // A bound for a sanitizer build on a busy machine, not a speed goal.
    constexpr int kShotBoundMs = 180000;
    // Run as a program of its own, because Qt binds to a display when its application object is
    // built and this server's display is known only now.
    const testsupport::ProgramRun shot = testsupport::runOnDisplay(server.display(),
                                                                   QString::fromUtf8(KWO_ROOMS_SHOT_PROGRAM), {work},
                                                                   testsupport::qstr(tmp.path()), kShotBoundMs);
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    // Not fatal, unlike the timeout: with one picture missing the places may still have been
    // written, and the checks below then say more.
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    QFile file(work + "/geometry.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject g = QJsonDocument::fromJson(file.readAll()).object();

    // The group strip's row of five tiles, kept as an artefact too.
    const QJsonObject strip = g["groupStrip"].toObject();
    EXPECT_EQ(rectOf(strip["list"]), QRect(10, 16, 1200, 168));
    const QJsonArray tiles = strip["tiles"].toArray();
    ASSERT_EQ(tiles.size(), 5);
    // A tile of 224 and a gap of 20 make the step of 244. The fifth tile starts at 10 + 4 * 244 =
    // 986 and ends at 1210, the right edge of the list.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rectOf(tiles.at(i)), QRect(10 + i * 244, 16, 224, 168)) << i;
    const QImage stripImage(work + "/groupStrip.png");
    EXPECT_EQ(stripImage.size(), QSize(1220, 200));
    QDir().mkpath(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS));
    // QFile::copy does not overwrite, so the picture of an earlier run has to go first. On a first
    // run there is nothing to remove, and the result is not looked at.
    QFile::remove(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS) + QStringLiteral("/groupStrip.png"));
    EXPECT_TRUE(QFile::copy(work + "/groupStrip.png",
                            QString::fromUtf8(KWO_ROOMS_SCREENSHOTS) + QStringLiteral("/groupStrip.png")));

    const QJsonObject sit = g["sit"].toObject();
    EXPECT_EQ(sit["page"].toInt(), 1);
    // The two columns share the width, 957 + 263 = 1220, and both tiles are 4:3: 718 * 4 / 3 is
    // 957 and 263 * 3 / 4 is 197, rounded down. The bar lies on the bottom 60 pixels of the
    // courseware.
    EXPECT_EQ(rectOf(sit["courseware"]).size(), QSize(957, 718));
    EXPECT_EQ(rectOf(sit["teacher"]).size(), QSize(263, 197));
    EXPECT_EQ(rectOf(sit["bar"]), QRect(0, 658, 957, 60));

    // The cartoon sit layout, waiting for the picture: status frames in place of the tiles.
    const QJsonObject cartoonSit = g["cartoonSit"].toObject();
    EXPECT_EQ(cartoonSit["page"].toInt(), 1);
    // A margin of 20 all round: the height left is 718 - 40 = 678, which at 4:3 gives 904. The
    // camera column starts at 20 + 904 + 20 = 944 and ends at 1200. The bar ends with the screen,
    // at 638 + 60 = 698.
    EXPECT_EQ(rectOf(cartoonSit["screen"]), QRect(20, 20, 904, 678));
    EXPECT_EQ(rectOf(cartoonSit["camera"]), QRect(944, 20, 256, 192));
    EXPECT_EQ(rectOf(cartoonSit["side"]).width(), 256);
    EXPECT_EQ(rectOf(cartoonSit["bar"]), QRect(20, 638, 904, 60));

    const QJsonObject stand = g["stand"].toObject();
    EXPECT_EQ(stand["page"].toInt(), 0);
    // 16:9 at full width: 1220 * 9 / 16 is 686, and the 32 pixels left are split into 16 above and
    // 16 below.
    EXPECT_EQ(rectOf(stand["video"]), QRect(0, 16, 1220, 686));
    EXPECT_EQ(rectOf(stand["bar"]), QRect(0, 618, 1220, 60));
    // The chat ends where the bar begins, at 275 + 343 = 618, and keeps 24 pixels from the right
    // edge.
    EXPECT_EQ(rectOf(stand["chat"]), QRect(852, 275, 344, 343));

    const QJsonObject cartoon = g["cartoonReplayStand"].toObject();
    EXPECT_EQ(cartoon["page"].toInt(), 0);
    // 16:9 and centred: (1220 - 1184) / 2 = 18 and (718 - 666) / 2 = 26. The live stand layout
    // below has the same video rectangle, with its bar ending at the video's lower edge, 632 + 60
    // = 692.
    EXPECT_EQ(rectOf(cartoon["frame"]), QRect(18, 26, 1184, 666));

    const QJsonObject cartoonStand = g["cartoonStand"].toObject();
    EXPECT_EQ(cartoonStand["page"].toInt(), 0);
    EXPECT_EQ(rectOf(cartoonStand["video"]), QRect(18, 26, 1184, 666));
    EXPECT_EQ(rectOf(cartoonStand["bar"]), QRect(18, 632, 1184, 60));
    const QJsonObject column = g["cartoonStandGroup"].toObject();
    EXPECT_EQ(rectOf(column["tile"]).size(), QSize(174, 131));
    // With tiles 174 wide the column ends at 1202, which leaves 18 pixels to the right.
    EXPECT_EQ(rectOf(column["list"]).topLeft(), QPoint(1028, 0));
    // The video ends 18 pixels above the bottom, the spare height above the board.
    EXPECT_EQ(rectOf(column["video"]), QRect(29, 145, 988, 555));
    const QJsonObject row = g["cartoonStandSpeaking"].toObject();
    EXPECT_EQ(rectOf(row["tile"]).size(), QSize(216, 162));
    // Five tiles of 216 and four gaps of 20 make 1160, centred by (1220 - 1160) / 2 = 30.
    EXPECT_EQ(rectOf(row["list"]), QRect(30, 12, 1160, 162));
    EXPECT_EQ(rectOf(row["video"]), QRect(16, 198, 880, 495));
    // Video and panel share one height, with 16 pixels at the left, between them and at the right:
    // 16 + 880 + 16 = 912 and 912 + 292 + 16 = 1220.
    EXPECT_EQ(rectOf(row["panel"]), QRect(912, 198, 292, 495));
    for (const char *name : {"cartoonStandRoom.png", "cartoonStandGroupRoom.png", "cartoonStandSpeakingRoom.png"}) {
        // A missing or unreadable picture loads as a null image of size 0 x 0, so the size check
        // covers that case too.
        const QImage image(work + "/" + name);
        EXPECT_EQ(image.size(), QSize(1220, 718)) << name;
        QFile::remove(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS) + "/" + name);
        QDir().mkpath(QString::fromUtf8(KWO_ROOMS_SCREENSHOTS));
        EXPECT_TRUE(QFile::copy(work + "/" + name, QString::fromUtf8(KWO_ROOMS_SCREENSHOTS) + "/" + name)) << name;
    }

    // Kept as the test's artefacts.
    const QString artefacts = QString::fromUtf8(KWO_ROOMS_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name :
         {"normalSitRoom.png", "normalStandRoom.png", "cartoonReplayStandRoom.png", "cartoonSitRoom.png"}) {
        const QImage image(work + "/" + name);
        EXPECT_EQ(image.size(), QSize(1220, 718)) << name;
        QFile::remove(artefacts + "/" + name);
        EXPECT_TRUE(QFile::copy(work + "/" + name, artefacts + "/" + name)) << name;
    }
}
