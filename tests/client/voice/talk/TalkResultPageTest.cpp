// The result page: which page an average gives, the order of the reveal,
// the toast for a reward already taken, and the self-close.

#include "voice/talk/AVoiceTalkResultPage.h"

#include "interactions/AGoldAddWidget.h"
#include "widgets/APngAnimationLabel.h"
#include <trellis/AStrokeFont.h>

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QImageReader>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {
// The program folder holds the image-format plug-in that plays the movies.
const bool kPluginsFound = [] {
    // Runs while the program's static objects are set up, before any test, so the plug-in folder
    // is known when the first movie is opened. The constant exists to make that call happen.
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_FOLDER));
    return true;
}();

// For failure messages: a 30 by 40 rectangle at 10,20 reads "10,20 30x40".
QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

TEST(TalkResultPageTest, TheAverageChoosesThePageAndTheRevealComesInOrder)
{
    // The border lies between 30 and 31: up to 30 gives kind 2, above it kind 1. A missing average
    // counts as 0 and so gives kind 2, with an empty comment and no coins.
    const struct
    {
        const char *what;
        QVariantMap info;
        int kind;
        QString score;
        QString comment;
        int coins;
        bool toast;
    } cases[] = {
        {"thirty is good",
         {{"voiceTalkAvgScore", 30}, {"comment", "Keep going"}, {"coinsCount", 3}},
         2,
         "30",
         "Keep going",
         3,
         false},
        {"thirty-one is excellent",
         {{"voiceTalkAvgScore", 31}, {"comment", "Great"}, {"coinsCount", 6}, {"rewardedFlag", true}},
         1,
         "31",
         "Great",
         6,
         true},
        {"nothing given", {}, 2, "0", "", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AVoiceTalkResultPage page;
        page.resize(1366, 768);
        // The short delays are set before setResultInfo starts the reveal, so that each row ends
        // quickly.
        page.setRevealDelaysForTest(60, 60);
        page.show();
        QSignalSpy toast(&page, &AVoiceTalkResultPage::sigToastTip);
        QSignalSpy closed(&page, &AVoiceTalkResultPage::sigCloseWidget);
        EXPECT_FALSE(page.goldPopup()->isVisible());

        page.setResultInfo(c.info);
        EXPECT_EQ(page.resultKind(), c.kind);
        EXPECT_EQ(page.pageStack()->currentIndex(), c.kind == 1 ? 0 : 1);
        APngAnimationLabel *played = c.kind == 1 ? page.praiseAnimation() : page.comeOnAnimation();
        EXPECT_EQ(played->state(), QMovie::Running);
        // No events are processed since setResultInfo, so the toast must be sent within that call
        // and not with the reveal.
        EXPECT_EQ(toast.count(), c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(toast.at(0).at(0).toString(), QStringLiteral("钻石已领取"));
        }
        // The number of coins is already filled in while the popup is still hidden.
        EXPECT_EQ(page.goldPopup()->numberLabel()->text(), QString::number(c.coins));
        // Comment, score and gold wait for the reveal step.
        EXPECT_FALSE(page.comment(c.kind)->isVisible());
        EXPECT_FALSE(page.goldPopup()->isVisible());

        ASSERT_TRUE(waitUntil([&] { return page.goldPopup()->isVisible(); }, 5000));
        EXPECT_TRUE(page.comment(c.kind)->isVisible());
        EXPECT_TRUE(page.score(c.kind)->isVisible());
        // 3 - kind names the other page's labels: 1 gives 2, and 2 gives 1.
        EXPECT_FALSE(page.comment(3 - c.kind)->isVisible());
        EXPECT_EQ(page.comment(c.kind)->text(), c.comment);
        EXPECT_EQ(page.score(c.kind)->text(), c.score);
        EXPECT_EQ(page.comment(c.kind)->textFormat(), Qt::PlainText);
        EXPECT_EQ(closed.count(), 0);

        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 5000));
        EXPECT_FALSE(closed.at(0).at(0).toBool());
        // When the close is announced the gold has finished its slide and rests at the end value.
        EXPECT_EQ(page.goldPopup()->pos(), page.goldSlide()->endValue().toPoint());

        // Showing the page again hides the gold; comment and score stay.
        page.hide();
        page.show();
        EXPECT_FALSE(page.goldPopup()->isVisible());
        EXPECT_TRUE(page.comment(c.kind)->isVisible());
    }
}

TEST(TalkResultPageTest, APageDeletedDuringTheRevealLeavesNothingBehind)
{
    auto *page = new AVoiceTalkResultPage;
    page->setRevealDelaysForTest(30, 30);
    page->show();
    QPointer<AVoiceTalkResultPage> guard(page);
    page->setResultInfo({{"voiceTalkAvgScore", 90}});
    // The page goes while its first step is still pending. The wait that follows is longer than
    // both delays together, so a step that outlived the page would run in it.
    delete page;
    // Nothing of the deleted page runs later (its steps went with it).
    testsupport::processEventsFor(150);
    EXPECT_TRUE(guard.isNull());

    // A second reveal restarts the steps: one close in all.
    AVoiceTalkResultPage again;
    again.setRevealDelaysForTest(80, 30);
    again.show();
    QSignalSpy closed(&again, &AVoiceTalkResultPage::sigCloseWidget);
    again.setResultInfo({{"voiceTalkAvgScore", 10}});
    // The second result arrives before the first reveal step. Average 10 chose kind 2 and 50
    // chooses kind 1, so the comment of kind 2 must stay hidden and the first run must not send a
    // close of its own.
    again.setResultInfo({{"voiceTalkAvgScore", 50}});
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 5000));
    EXPECT_EQ(again.resultKind(), 1);
    EXPECT_FALSE(again.comment(2)->isVisible());
    ASSERT_FALSE(waitUntil([&] { return closed.count() > 1; }, 400));
}

// Compares the drawn part of each movie frame with the places of the gold popup and the score. All
// rectangles are brought into the coordinates of the gold popup's parent, as they could not be
// compared otherwise.
TEST(TalkResultPageTest, NoFrameOfTheMedalRunsUnderTheGoldOrTheScore)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        AVoiceTalkResultPage page;
        page.resize(1434, 810);
        page.setRevealDelaysForTest(60, 5000);
        page.show();
        page.setResultInfo({{"voiceTalkAvgScore", kind == 1 ? 85 : 20}, {"comment", "Good"}, {"coinsCount", 4}});
        ASSERT_TRUE(waitUntil([&] { return page.goldPopup()->isVisible(); }, 5000));
        QWidget *box = page.goldPopup()->parentWidget();
        // Uses the end of the slide and not the present position, because the popup may still be
        // moving when it becomes visible.
        const QRect gold(page.goldSlide()->endValue().toPoint(), page.goldPopup()->size());
        AStrokeFont *score = page.score(kind);
        const QRect scoreRect(score->mapTo(box, QPoint(0, 0)), score->size());
        APngAnimationLabel *medal = kind == 1 ? page.praiseAnimation() : page.comeOnAnimation();
        // Every frame of the medal's movie, read from its file in order.
        QImageReader frames(medal->movie()->fileName(), QByteArrayLiteral("apng"));
        const QPoint origin = medal->mapTo(box, QPoint(0, 0));
        int frame = 0;
        for (; frames.canRead(); ++frame) {
            const QImage image = frames.read().convertToFormat(QImage::Format_ARGB32);
            // Equal sizes mean that a pixel of the frame is a pixel of the label, so moving the
            // rectangle by the label's origin is enough and no scaling is needed.
            ASSERT_EQ(image.size(), medal->size());
            // Grows into the box around all pixels with an alpha above 32; fainter ones are
            // ignored. A frame without such pixels leaves it null, and a null rectangle intersects
            // nothing.
            QRect drawn;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 32)
                        drawn |= QRect(x, y, 1, 1);
            drawn.translate(origin);
            EXPECT_FALSE(drawn.intersects(gold))
                << frame << ": " << qPrintable(rectText(drawn)) << " gold " << qPrintable(rectText(gold));
            // Only the page of kind 1 has to keep its medal clear of the score.
            if (kind == 1)
                EXPECT_FALSE(drawn.intersects(scoreRect))
                    << frame << ": " << qPrintable(rectText(drawn)) << " score " << qPrintable(rectText(scoreRect));
        }
        // If the movie could not be read, the loop would end at once with nothing compared; this
        // makes that case fail.
        EXPECT_GT(frame, 1);
    }
}
