// The voice talk popup: its pages in order, the student's countdown, the
// close with and without a finished talk, and the reading page's scaling.

#include "voice/talk/ATalkHeadImageWidget.h"
#include "voice/talk/ATalkItemWidget.h"
#include "voice/talk/ATalkListWidget.h"
#include "voice/score/AVoiceInputWidget.h"
#include "voice/talk/AVoiceTalkController.h"
#include "voice/talk/AVoiceTalkPage.h"
#include "voice/talk/AVoiceTalkResultPage.h"
#include "voice/talk/AVoiceTalkWidget.h"

#include "widgets/ACenterProgressBar.h"
#include "widgets/ARoundProcessor.h"
#include <trellis/AImageButton.h>
#include "widgets/ALoadingPage.h"

#include "QtTestHelpers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Roles alternate as i % 2 + 1, so s1 and s3 carry role 1 and s2 and s4 role 2. Player 1 holds
// role 1, which makes s1 and s3 the student's own lines and leaves s4, the last one, to the
// partner.
QJsonObject topic()
{
    QJsonArray list;
    for (int i = 0; i < 4; ++i)
        list.append(QJsonObject{{"id", QStringLiteral("s%1").arg(i + 1)},
                                {"roleCode", i % 2 + 1},
                                {"textContent", QStringLiteral("Sentence %1").arg(i + 1)},
                                {"followTime", 6}});
    const QJsonObject me{{"playerId", "1"}, {"playerRole", 1}, {"playerName", "Mia"}};
    const QJsonObject other{{"playerId", "2"}, {"playerRole", 2}, {"playerName", "Leo"}};
    return {{"topicList", list},
            {"playInfo", QJsonObject{{"players", QJsonArray{me}}, {"opponentPlayers", QJsonArray{other}}}}};
}

// The student's id is a property of the whole application and matches the playerId of "me" in
// topic(). Writing an invalid QVariant afterwards removes the property again, so that no later
// test inherits it.
class VoiceTalkPopupTest : public ::testing::Test
{
protected:
    void SetUp() override { qApp->setProperty("qvzStudentId", "1"); }
    void TearDown() override { qApp->setProperty("qvzStudentId", QVariant()); }
};

} // namespace

TEST_F(VoiceTalkPopupTest, PagesFollowTheControllerFromLoadingToTheAnsweredReview)
{
    // Declared before the popup, so it is destroyed after it and outlives the widget connected to
    // it.
    AVoiceTalkController controller;
    AVoiceTalkWidget popup;
    popup.resize(1366, 768);
    popup.show();
    popup.setController(&controller);
    popup.setController(&controller); // one connection per signal all the same
    EXPECT_EQ(popup.pageStack()->currentIndex(), 0);

    // The controller's signals are emitted by hand in the order of a talk, so no server is needed.
    // Each takes effect before emit returns, which is why the pages are checked at once.
    emit controller.signalRecVoiceTalkTopic(topic());
    EXPECT_EQ(popup.pageStack()->currentIndex(), 1);
    ATalkListWidget *list = popup.readingPage()->talkList();
    EXPECT_EQ(list->lineCount(), 4);
    // This count also guards the repeated setController: a second connection could hand the list
    // the same change twice and give 2.
    QSignalSpy turns(list, &ATalkListWidget::sigTurnIRead);
    emit controller.sigTalkItemChanged({{"sentenceId", "s1"}, {"index", 0}});
    EXPECT_EQ(turns.count(), 1);
    EXPECT_TRUE(popup.readingPage()->voiceInput()->isVisible());
    emit controller.signalRecSource("66", "s1");
    EXPECT_EQ(list->line(0)->avatar()->scoreBadge()->text(), "66");

    QSignalSpy finished(&popup, &AVoiceTalkWidget::sigVoiceTalkFinished);
    QSignalSpy closed(&popup, &AVoiceTalkWidget::sigCloseWidget);
    // Shortened before the result arrives, so that the result page closes itself well within the
    // wait below.
    popup.resultPage()->setRevealDelaysForTest(20, 20);
    // The average is written on the reading page while the result page is still in front; the
    // answered overlay and the review come only once that page has closed.
    emit controller.signalRecResultInfo({{"voiceTalkAvgScore", 85}, {"coinsCount", 4}, {"comment", "Good"}});
    EXPECT_EQ(popup.pageStack()->currentIndex(), 2);
    EXPECT_EQ(popup.readingPage()->scoreLabel()->text(), "85");
    EXPECT_FALSE(popup.readingPage()->answeredOverlay()->isVisible());
    // The result page closes itself: back to the reading page, answered.
    ASSERT_TRUE(waitUntil([&] { return popup.isFinished(); }, 5000));
    EXPECT_EQ(popup.pageStack()->currentIndex(), 1);
    EXPECT_TRUE(popup.readingPage()->answeredOverlay()->isVisible());
    EXPECT_TRUE(list->reviewEnabled());
    EXPECT_EQ(closed.count(), 0);

    // Leaving a finished talk emits both signals, and sigCloseWidget carries true. Until this
    // click the popup has asked for no close, although the talk was over.
    emit popup.readingPage()->closeButton()->clicked();
    ASSERT_EQ(finished.count(), 1);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
}

TEST_F(VoiceTalkPopupTest, ClosingBeforeTheEndOrShowingAFinishedTalk)
{
    AVoiceTalkWidget popup;
    QSignalSpy finished(&popup, &AVoiceTalkWidget::sigVoiceTalkFinished);
    QSignalSpy closed(&popup, &AVoiceTalkWidget::sigCloseWidget);
    // A close from the loading page asks for the widget to go but reports no finished talk.
    emit popup.loadingPage()->sigCloseButtonClicked();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(closed.count(), 1);

    // An empty result changes nothing: the popup stays on its loading page and unfinished.
    popup.setVoiceTalkResult({});
    EXPECT_EQ(popup.pageStack()->currentIndex(), 0);
    EXPECT_FALSE(popup.isFinished());

    // A stored result has the lines under voiceTopicOptions and names the student's role itself,
    // here as the string "2" although the lines hold numbers. There is no playInfo to take the
    // role from.
    const QJsonObject done{
        {"voiceTopicOptions", topic().value("topicList")}, {"roleCode", "2"}, {"voiceTalkAvgScore", 72}};
    popup.setVoiceTalkResult(done);
    // Nothing in this test has called show(), so taking the result is what brings the popup up.
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.pageStack()->currentIndex(), 1);
    EXPECT_EQ(popup.readingPage()->scoreLabel()->text(), "72");
    EXPECT_TRUE(popup.readingPage()->answeredOverlay()->isVisible());
    ATalkListWidget *list = popup.readingPage()->talkList();
    EXPECT_EQ(list->line(1)->side(), 1); // role 2 is the student's
    EXPECT_EQ(list->line(0)->side(), 0);
    emit popup.readingPage()->sigCloseButtonClicked();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(VoiceTalkPopupTest, ATurnWarnsOnceAndIsSkippedAfterTenSecondsUnlessTheStudentReads)
{
    AVoiceTalkPage page;
    page.resize(1366, 768);
    page.show();
    page.setTopic(topic().toVariantMap());
    QSignalSpy toasts(&page, &AVoiceTalkPage::sigToastTip);
    QSignalSpy stops(&page, &AVoiceTalkPage::sigStopRecord);
    QSignalSpy starts(&page, &AVoiceTalkPage::sigStartRecord);

    page.talkItemChanged({{"sentenceId", "s1"}, {"index", 0}});
    EXPECT_TRUE(page.countdownTimer()->isActive());
    EXPECT_TRUE(page.countdownBar()->isVisible());
    EXPECT_EQ(page.readInfo().value("id").toString(), "s1");
    // The ticks are called by hand and no events run in between, so the active timer adds none of
    // its own. Ten seconds over 250 ticks make 40 ms a tick; tick 125 leaves the five seconds the
    // toast speaks of.
    for (int tick = 1; tick <= 250; ++tick) {
        page.countdownTick();
        if (tick == 125) {
            EXPECT_EQ(toasts.count(), 1);
        }
    }
    // Still one after the other 125 ticks: the warning is not repeated.
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), QStringLiteral("5秒后你将被跳过，快点击话筒开始读吧"));
    ASSERT_EQ(stops.count(), 1);
    EXPECT_FALSE(stops.at(0).at(0).toBool());
    EXPECT_EQ(stops.at(0).at(1).toMap().value("id").toString(), "s1");
    EXPECT_FALSE(page.voiceInput()->isVisible());
    EXPECT_TRUE(page.countdownTimer()->isActive());
    // The skip at tick 250 leaves the timer running; tick 251 stops it and must not report the
    // line a second time.
    page.countdownTick();
    EXPECT_FALSE(page.countdownTimer()->isActive());
    EXPECT_EQ(stops.count(), 1);

    // The last line, read in time: no warning, no skip.
    toasts.clear();
    // The starts spy is not cleared: its single entry further down also shows that the skipped
    // turn never began a recording.
    stops.clear();
    page.talkItemChanged({{"sentenceId", "s3"}, {"index", 2}});
    page.talkItemChanged({{"sentenceId", "s4"}, {"index", 3}});
    page.startNextTalk(false); // nothing after the last line
    // Index 2 has role 2 % 2 + 1 = 1, so the turn is the student's again and a new countdown
    // begins.
    page.talkItemChanged({{"sentenceId", "s3"}, {"index", 2}});
    // A hundred ticks stay below the warning at 125, so the toast count must still be 0 at the
    // end.
    for (int tick = 0; tick < 100; ++tick)
        page.countdownTick();
    // Beginning to read ends the countdown and passes on the line of the current turn, s3.
    emit page.voiceInput()->sigStartRecord();
    EXPECT_FALSE(page.countdownTimer()->isActive());
    EXPECT_FALSE(page.countdownBar()->isVisible());
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(starts.at(0).at(0).toMap().value("id").toString(), "s3");
    EXPECT_FALSE(starts.at(0).at(1).toBool());
    emit page.voiceInput()->sigStopRecord();
    ASSERT_EQ(stops.count(), 1);
    EXPECT_EQ(toasts.count(), 0);
    EXPECT_FALSE(page.voiceInput()->isVisible());
}

TEST_F(VoiceTalkPopupTest, TheReadingPageScalesFromTheDesignScreen)
{
    AVoiceTalkPage page;
    page.resize(1366, 768);
    page.show();
    EXPECT_FLOAT_EQ(page.scale(), 1.0f);
    EXPECT_EQ(page.bottomMask()->height(), 100);
    EXPECT_EQ(page.countdownBar()->size(), QSize(1366, 16));
    EXPECT_EQ(page.answeredOverlay()->size(), QSize(1366, 768));

    // Both sides are halved, 683 / 1366 = 384 / 768 = 0.5. The mask's height follows the scale,
    // 100 to 50, while the countdown bar takes the page's width and keeps its 16 pixels of height.
    page.resize(683, 384);
    EXPECT_FLOAT_EQ(page.scale(), 0.5f);
    EXPECT_EQ(page.bottomMask()->height(), 50);
    EXPECT_EQ(page.countdownBar()->size(), QSize(683, 16));
    // A gradient stop stays within 0..1 on a small page.
    EXPECT_TRUE(page.bottomMask()->styleSheet().contains("stop:1 rgba"))
        << page.bottomMask()->styleSheet().toStdString();
    EXPECT_TRUE(testsupport::labelsShowingMarkup(&page).isEmpty());
}

TEST_F(VoiceTalkPopupTest, TheListsTopFadeStaysInsideTheScreen)
{
    // The fade over the list's top lightens nothing but the screen's own
    // light face: no line of it runs past the screen's rounded corners.
    for (const QSize size : {QSize(1366, 768), QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        AVoiceTalkPage page;
        page.resize(size);
        page.show();
        // Pending layout and resize events have to run before the mask's geometry is read.
        QApplication::processEvents();
        QWidget *mask = page.topMask();
        // Mapped to the page's coordinates, because the pixels are looked up in pictures of the
        // whole page.
        const QRect area(mask->mapTo(&page, QPoint(0, 0)), mask->size());
        mask->hide();
        // Two pictures, without and with the mask, differ just where it paints. RGB32 has no
        // alpha, so the comparison is of plain colours.
        const QImage without = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        mask->show();
        const QImage with = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int outside = 0;
        QPoint first;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb under = without.pixel(x, y);
                // A blue of 200 or more counts as the light face, where the fade may paint: 240
                // turned to 250 passes, 120 turned to 130 is counted. The increment stands last,
                // so it runs for offending pixels alone and the first of them is kept for the
                // message.
                if (with.pixel(x, y) != under && qBlue(under) < 200 && outside++ == 0)
                    first = QPoint(x - area.left(), y - area.top());
            }
        EXPECT_EQ(outside, 0) << "first at " << first.x() << "," << first.y() << " of the fade";
    }
}

// The reading time of a line is bounded before it becomes milliseconds: a
// huge one asks for the longest reading, one that is no number for none.
TEST_F(VoiceTalkPopupTest, TheReadingRingIsBoundedWhateverTheLinesTime)
{
    AVoiceTalkPage page;
    // Seconds become milliseconds within 0 to 600000. 2147484 s would be 2147484000 ms, just past
    // the largest 32-bit int, 2147483647. A numeric string is read as its number, "8" as 8000;
    // other text and a missing value give 0.
    const struct
    {
        QVariant followTime;
        int ms;
    } cases[] = {
        {6, 6000},   {2.5, 2500}, {2147484, 600000}, {1e300, 600000},
        {-1e300, 0}, {"8", 8000}, {"很久", 0},       {QVariant(), 0},
    };
    for (const auto &c : cases) {
        page.slotTurnIRead({{"id", "s1"}, {"followTime", c.followTime}});
        EXPECT_EQ(page.voiceInput()->ring()->maximum(), c.ms) << c.followTime.toString().toStdString();
    }
}
