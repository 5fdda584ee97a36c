// The result page: which page an average gives, the order of the reveal,
// the toast for a reward already taken, and the self-close.

#include "voice/talk/AVoiceTalkResultPage.h"

#include "interactions/AGoldAddWidget.h"
#include "widgets/APngAnimationLabel.h"
#include <trellis/AStrokeFont.h>

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {
// The program folder holds the image-format plug-in that plays the movies.
const bool kPluginsFound = [] {
    QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_FOLDER));
    return true;
}();
} // namespace

TEST(TalkResultPageTest, TheAverageChoosesThePageAndTheRevealComesInOrder)
{
    const struct {
        const char *what;
        QVariantMap info;
        int kind;
        QString score;
        QString comment;
        int coins;
        bool toast;
    } cases[] = {
        {"thirty is good", {{"voiceTalkAvgScore", 30}, {"comment", "Keep going"}, {"coinsCount", 3}}, 2, "30",
         "Keep going", 3, false},
        {"thirty-one is excellent",
         {{"voiceTalkAvgScore", 31}, {"comment", "Great"}, {"coinsCount", 6}, {"rewardedFlag", true}}, 1, "31",
         "Great", 6, true},
        {"nothing given", {}, 2, "0", "", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AVoiceTalkResultPage page;
        page.resize(1366, 768);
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
        EXPECT_EQ(toast.count(), c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(toast.at(0).at(0).toString(), QStringLiteral("钻石已领取"));
        }
        EXPECT_EQ(page.goldPopup()->numberLabel()->text(), QString::number(c.coins));
        // Comment, score and gold wait for the reveal step.
        EXPECT_FALSE(page.comment(c.kind)->isVisible());
        EXPECT_FALSE(page.goldPopup()->isVisible());

        ASSERT_TRUE(waitUntil([&] { return page.goldPopup()->isVisible(); }, 5000));
        EXPECT_TRUE(page.comment(c.kind)->isVisible());
        EXPECT_TRUE(page.score(c.kind)->isVisible());
        EXPECT_FALSE(page.comment(3 - c.kind)->isVisible());
        EXPECT_EQ(page.comment(c.kind)->text(), c.comment);
        EXPECT_EQ(page.score(c.kind)->text(), c.score);
        EXPECT_EQ(page.comment(c.kind)->textFormat(), Qt::PlainText);
        EXPECT_EQ(closed.count(), 0);

        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 5000));
        EXPECT_FALSE(closed.at(0).at(0).toBool());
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
    again.setResultInfo({{"voiceTalkAvgScore", 50}});
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 5000));
    EXPECT_EQ(again.resultKind(), 1);
    EXPECT_FALSE(again.comment(2)->isVisible());
    ASSERT_FALSE(waitUntil([&] { return closed.count() > 1; }, 400));
}
