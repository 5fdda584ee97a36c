// The video tile drawn by OpenGL (Mesa's software renderer) under an X server
// in memory, read back from the screen: shader colours, the default frame
// before the first frame, an odd-sized frame row for row, the luminance
// upload path and the rounded corners.
#include <QtTestHelpers.h>
#include <TempDir.h>
#include <XvfbServer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Shot
{
    QImage stage;
    QImage moved;
    QJsonObject report;
};

QRect rectOf(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    return QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
}

// What the tile's shader makes of one I420 sample.
QRgb shaderColour(int y, int u, int v)
{
    const double Y = y / 255.0, U = u / 255.0 - 0.5, V = v / 255.0 - 0.5;
    const auto byte = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    return qRgb(byte(Y + 1.13983 * V), byte(Y - 0.39465 * U - 0.58060 * V), byte(Y + 2.03211 * U));
}

QRgb shaderColour(const QJsonValue &yuv)
{
    const QJsonArray a = yuv.toArray();
    return shaderColour(a[0].toInt(), a[1].toInt(), a[2].toInt());
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string text(QRgb c)
{
    return QString::asprintf("(%d, %d, %d)", qRed(c), qGreen(c), qBlue(c)).toStdString();
}

class VideoTileOnAnXServer : public ::testing::Test
{
protected:
    // Runs the picturing program once in the given mode ("" or "luminance").
    Shot take(const QString &mode)
    {
        const QString work = testsupport::qstr(m_tmp.file(mode.isEmpty() ? "red" : mode.toStdString()));
        QStringList args{work};
        if (!mode.isEmpty())
            args << mode;
        const testsupport::ProgramRun run = testsupport::runOnDisplay(
            m_server.display(), QString::fromUtf8(KWO_TILE_SHOT_PROGRAM), args, testsupport::qstr(m_tmp.path()));
        EXPECT_TRUE(run.finished) << "the pictures were not taken in time";
        EXPECT_EQ(run.exitCode, 0) << run.failureReport();
        Shot shot;
        shot.stage = QImage(work + "/stage.png").convertToFormat(QImage::Format_RGB32);
        shot.moved = QImage(work + "/moved.png").convertToFormat(QImage::Format_RGB32);
        QFile file(work + "/tiles.json");
        if (file.open(QIODevice::ReadOnly))
            shot.report = QJsonDocument::fromJson(file.readAll()).object();

        const QString artefacts = QString::fromUtf8(KWO_TILE_SCREENSHOTS);
        QDir().mkpath(artefacts);
        const QString kept = artefacts + "/videoTile" + (mode.isEmpty() ? "" : "-" + mode) + ".png";
        QFile::remove(kept);
        QFile::copy(work + "/stage.png", kept);
        return shot;
    }

    testsupport::XvfbServer m_server{{"-screen", "0", "1024x768x24"}};
    testsupport::TempDir m_tmp;
};

// Every way the tile draws, checked on one picture of the stage.
void expectTilesDrawn(const Shot &shot)
{
    const QImage &img = shot.stage;
    ASSERT_FALSE(img.isNull());
    const QJsonObject &r = shot.report;

    // Each tile set up its GL surface once the stage was on screen, on a
    // turn of the event loop of its own.
    const QJsonArray setUps = r["setUps"].toArray();
    EXPECT_EQ(setUps.size(), r["tiles"].toInt());
    QSet<int> turns;
    for (const QJsonValue &setUp : setUps) {
        EXPECT_TRUE(setUp.toObject()["onScreen"].toBool());
        turns.insert(setUp.toObject()["turn"].toInt());
    }
    EXPECT_EQ(turns.size(), setUps.size()) << QJsonDocument(setUps).toJson().toStdString();

    // No frame yet: the default frame (styled green) covers the tile.
    EXPECT_FALSE(r["emptyHasFrame"].toBool());
    EXPECT_TRUE(r["emptyDefaultShown"].toBool());
    const QRect empty = rectOf(r["empty"]);
    EXPECT_EQ(img.pixel(empty.center()), qRgb(0, 255, 0)) << text(img.pixel(empty.center()));

    // Solid colours: the shader's conversion over the whole tile.
    for (const QJsonValue &solid : r["solids"].toArray()) {
        const QRect rect = rectOf(solid.toObject()["rect"]);
        const QRgb want = shaderColour(solid.toObject()["yuv"]);
        for (const QPoint p : {rect.center(), rect.topLeft(), rect.bottomRight(), rect.topRight()})
            EXPECT_TRUE(near(img.pixel(p), want))
                << "at " << p.x() << "," << p.y() << ": " << text(img.pixel(p)) << " instead of " << text(want);
    }

    // 641 x 481 shown pixel for pixel: each row's stripes sit in the same
    // columns (rows are not skewed by padding), the red-tinted half on top.
    const QRect stripes = rectOf(r["stripes"]);
    ASSERT_EQ(stripes.size(), QSize(641, 481));
    int wrong = 0;
    std::string first;
    for (const int row : {0, 1, 2, 3, 100, 200, 230, 250, 300, 400, 478, 479, 480}) {
        const int v = row < 240 ? 170 : 128;
        for (int x = 0; x < 641; ++x) {
            if (x % 32 < 2 || x % 32 > 29)
                continue; // the stripes' edges
            const QRgb want = shaderColour((x / 32) % 2 ? 30 : 220, 128, v);
            const QRgb got = img.pixel(stripes.topLeft() + QPoint(x, row));
            if (!near(got, want, 3) && wrong++ == 0)
                first = "row " + std::to_string(row) + " column " + std::to_string(x) + ": " + text(got)
                        + " instead of " + text(want);
        }
    }
    EXPECT_EQ(wrong, 0) << first;

    // Moved into another window: drawn there as well.
    ASSERT_FALSE(shot.moved.isNull());
    const QJsonObject moved = r["moved"].toObject();
    const QPoint movedAt = rectOf(moved["rect"]).center();
    EXPECT_TRUE(near(shot.moved.pixel(movedAt), shaderColour(moved["yuv"]))) << text(shot.moved.pixel(movedAt));

    // Radius 8: no corner, all four, or the top two cut away (the stage's
    // magenta shows there).
    const QJsonObject rounded = r["rounded"].toObject();
    const QRgb colour = shaderColour(rounded["yuv"]);
    const QRgb stage = qRgb(255, 0, 255);
    const struct
    {
        const char *name;
        bool top, bottom;
    } masks[] = {{"square", false, false}, {"all", true, true}, {"top", true, false}};
    for (const auto &m : masks) {
        SCOPED_TRACE(m.name);
        const QRect t = rectOf(rounded[m.name]);
        const auto at = [&](int dx, int dy) { return img.pixel(t.topLeft() + QPoint(dx, dy)); };
        const int w = t.width(), h = t.height();
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(1, 1), QPoint(w - 2, 1)})
            EXPECT_EQ(at(p.x(), p.y()) == stage, m.top) << p.x() << "," << p.y() << ": " << text(at(p.x(), p.y()));
        for (const QPoint p : {QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
            EXPECT_EQ(at(p.x(), p.y()) == stage, m.bottom) << p.x() << "," << p.y() << ": " << text(at(p.x(), p.y()));
        for (const QPoint p : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w / 2, h / 2), QPoint(w / 2, h - 1)})
            EXPECT_TRUE(near(at(p.x(), p.y()), colour)) << p.x() << "," << p.y() << ": " << text(at(p.x(), p.y()));
    }
}

} // namespace

TEST_F(VideoTileOnAnXServer, DrawsWithRedTexturesAndLooksTheSameWithLuminance)
{
    ASSERT_TRUE(m_server.ok()) << "Xvfb did not start";
    const Shot red = take(QString());
    EXPECT_TRUE(red.report["redTextures"].toBool());
    expectTilesDrawn(red);

    const Shot luminance = take(QStringLiteral("luminance"));
    EXPECT_FALSE(luminance.report["redTextures"].toBool());
    expectTilesDrawn(luminance);

    ASSERT_EQ(red.stage.size(), luminance.stage.size());
    int differ = 0;
    for (int y = 0; y < red.stage.height(); ++y)
        for (int x = 0; x < red.stage.width(); ++x)
            differ += !near(red.stage.pixel(x, y), luminance.stage.pixel(x, y), 1);
    EXPECT_EQ(differ, 0) << "pixels that differ between the two upload paths";
}
