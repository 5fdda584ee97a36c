// The special-course panel of both skins under an X server in memory at the
// live sit layout's column size: pictured, with the camera and the teammate
// tiles where the panel puts them.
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

QRect rectOf(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    return QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
}

} // namespace

TEST(SpecialCourseOnAnXServer, BothSkinsPictured)
{
    testsupport::XvfbServer server({"-screen", "0", "1024x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_SPECIAL_SHOT_PROGRAM),
        {work, QString::fromUtf8(KWO_SCHOOL_SIM_FILES) + QStringLiteral("/special")}, testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    QFile file(work + "/geometry.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject g = QJsonDocument::fromJson(file.readAll()).object();
    const QString artefacts = QString::fromUtf8(KWO_SPECIAL_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"normalSpecialCourse", "cartoonSpecialCourse"}) {
        const QJsonObject skin = g[name].toObject();
        // Tab bar 69, margin 20; the camera 4:3 over the panel's width less
        // the margins; two rows of (718 - 129 - 240) / 2.
        EXPECT_EQ(rectOf(skin["camera"]), QRect(20, 89, 320, 240)) << name;
        const QJsonArray tiles = skin["tiles"].toArray();
        ASSERT_EQ(tiles.size(), 4) << name;
        EXPECT_EQ(rectOf(tiles[0]), QRect(20, 340, 155, 174)) << name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rectOf(tiles[i]).height(), 174) << name;
            EXPECT_EQ(rectOf(tiles[i]).x(), i % 2 ? 185 : 20) << name;
        }
        EXPECT_EQ(rectOf(tiles[2]).y(), rectOf(tiles[0]).y() + 184) << name;
        EXPECT_EQ(rectOf(tiles[3]).bottom() + 1, 718 - 20) << name;

        const QString picture = QStringLiteral("%1.png").arg(QLatin1String(name));
        EXPECT_EQ(QImage(work + "/" + picture).size(), QSize(360, 718)) << name;
        QFile::remove(artefacts + "/" + picture);
        EXPECT_TRUE(QFile::copy(work + "/" + picture, artefacts + "/" + picture)) << name;
    }
}
