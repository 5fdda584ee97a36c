// Every card page as an X server in memory shows it, driven by the local
// school server's shipped replies: each picture has the window's size and
// the colours that mark its page.
#include "CardsTestSupport.h"
#include "QtTestHelpers.h"
#include "TempDir.h"
#include "XvfbServer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

bool near(QRgb pixel, const QColor &colour, int tolerance = 20)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

int countNear(const QImage &image, const QColor &colour)
{
    int found = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            found += near(image.pixel(x, y), colour);
    return found;
}

} // namespace

TEST(CardScreenshotTest, EveryCardPageShowsOnTheScreen)
{
    cardstest::CardsServer &server = cardstest::CardsServer::get();
    ASSERT_TRUE(server.sim().ok());
    server.reset();
    // The answer path is shared with other windows: the card's own reply.
    server.reply(
        "tav/learning/studentWin/user/live/interact/answer/save",
        {{"success", true},
         {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 2}, {"comboCount", 2}}}});
    testsupport::XvfbServer display({"-screen", "0", "1280x800x24"});
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QDir folder(testsupport::qstr(tmp.path()));

    const testsupport::ProgramRun shots = testsupport::runOnDisplay(
        display.display(), QString::fromUtf8(KWOCARDS_SHOTS_PROGRAM),
        {testsupport::qstr(server.sim().url("/")), folder.path()}, QString(), 120000);
    ASSERT_TRUE(shots.finished) << "the pictures were not taken in time";
    ASSERT_EQ(shots.exitCode, 0) << shots.output.toStdString();

    const QColor green("#1ED278"), room("#4A6A8A"), white(Qt::white);
    const struct
    {
        const char *page;
        QColor mark; // a colour the page must show
        int least;   // at least this many sampled pixels of it
    } pages[] = {
        {"gold", QColor(0xFF, 0xC8, 0x2E), 40}, // the coin
        {"answer-options", green, 300},         // chosen option and submit
        {"answer-result", green, 2000},         // the correct movie's disc
        {"vote-result", green, 50},             // the correct bar and button
        {"sign-in", green, 300},                // the sign button
        {"sign-in-succeeded", QColor(0xFF, 0xF7, 0xE0), 2000},
        {"pushed-question", green, 200},                    // its button
        {"pushed-question", room, 50000},                   // the classroom around it
        {"recommendation", QColor(0x2E, 0x7D, 0x5B), 2000}, // the poster
        {"recommendation-folded", white, 500},
    };
    for (const auto &p : pages) {
        const QImage image(folder.filePath(QString("%1.png").arg(p.page)));
        ASSERT_FALSE(image.isNull()) << p.page;
        EXPECT_EQ(image.size(), QSize(1000, 700)) << p.page;
        EXPECT_GE(countNear(image, p.mark), p.least) << p.page;
    }
    EXPECT_EQ(countNear(QImage(folder.filePath("recommendation-folded.png")), QColor(0x2E, 0x7D, 0x5B)), 0)
        << "the poster shows while folded";
}
