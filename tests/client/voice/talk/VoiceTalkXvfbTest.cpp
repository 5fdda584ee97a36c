// The voice talk popup under an X server in memory at the design size:
// pictured on its reading page and its result page.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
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

TEST(VoiceTalkOnAnXServer, PopupPicturedWhileReadingAndAtTheResult)
{
    testsupport::XvfbServer server({"-screen", "0", "1600x900x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));
    QDir().mkpath(work);

    const testsupport::ProgramRun shot = testsupport::runOnDisplay(
        server.display(), QString::fromUtf8(KWO_VOICETALK_SHOT_PROGRAM), {work}, testsupport::qstr(tmp.path()));
    ASSERT_TRUE(shot.finished) << "the pictures were not taken in time";
    EXPECT_EQ(shot.exitCode, 0) << shot.failureReport();

    QFile file(work + "/geometry.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject g = QJsonDocument::fromJson(file.readAll()).object();
    const QRect popup = rectOf(g["popup"]);
    EXPECT_EQ(popup.size(), QSize(1366, 768));
    // The dialogue lies inside the popup, the student's turn is current and
    // the record button shows in the lower half.
    EXPECT_TRUE(popup.contains(rectOf(g["list"])));
    EXPECT_EQ(g["currentIndex"].toInt(), 2);
    EXPECT_TRUE(g["voiceInput"].toObject()["visible"].toBool());
    EXPECT_GT(rectOf(g["voiceInput"]).center().y(), 384);
    EXPECT_EQ(rectOf(g["closeButton"]).topLeft(), QPoint(34, 32));
    EXPECT_TRUE(g["gold"].toObject()["visible"].toBool());

    const QString artefacts = QString::fromUtf8(KWO_VOICETALK_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const char *name : {"voiceTalkReading.png", "voiceTalkResult.png"}) {
        const QImage image(work + "/" + name);
        EXPECT_EQ(image.size(), QSize(1366, 768)) << name;
        QFile::remove(artefacts + "/" + name);
        EXPECT_TRUE(QFile::copy(work + "/" + name, artefacts + "/" + name)) << name;
    }
}
