// The video link-mic window: the throttled raise and cancel clicks with their
// dots, the chosen student's name and buttons, members going off line, and
// members or windows going away while bound.
#include "interactions/AVideoLinkMicWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include <trellis/ALabel.h>
#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "QtTestHelpers.h"

using testsupport::waitUntil;

namespace {

// Sends a press and release to the middle of the button, so the click takes the same way through
// the widget as a user's. The cast is unchecked and must follow the type of button the window
// really creates.
void clickRaise(AVideoLinkMicWidget &window)
{
    auto *raise = static_cast<AColorRadiusButton *>(window.raiseButton());
    QTest::mouseClick(raise, Qt::LeftButton, {}, raise->rect().center());
}

void clickCancel(AVideoLinkMicWidget &window)
{
    auto *cancel = static_cast<AImageButton *>(window.cancelButton());
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
}

// The caller owns the member, which lets a test choose whether the member or the window bound to
// it is destroyed first.
std::unique_ptr<VideoUser> member(const char *id, bool local, bool online)
{
    return std::make_unique<VideoUser>(
        QJsonObject{{"id", id}, {"type", "2"}, {"isLocal", local}, {"isOnline", online}});
}

// Gives each test a shown window and the session values that the dots and the test for the local
// student read from the application.
class LinkMic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These values stay set after a test, which does no harm here because every test writes
        // the same ones again.
        const QList<QPair<const char *, const char *>> session = {{"courseId", "c1"},
                                                                  {"ryId", "ry-1"},
                                                                  {"linkmicLogId", "lm-1"},
                                                                  {"diyLessonId", "d1"},
                                                                  {"qvzStudentId", "s-local"}};
        for (const auto &value : session)
            qApp->setProperty(value.first, QString::fromUtf8(value.second));
        window.setFixedSize(314, 341);
        // A child counts as visible only when its window is shown, so the checks on the video tile
        // need this.
        window.show();
    }
    // Only roomType differs between tests, so it is the one property to remove.
    void TearDown() override { qApp->setProperty("roomType", QVariant()); }

    AVideoLinkMicWidget window;
};

} // namespace

TEST_F(LinkMic, ClicksAreThrottledAndDottedByRoomType)
{
    struct Case
    {
        int roomType;
        const char *raiseDot;
        const char *cancelDot;
    };
    // Room type 1 has dots of its own, while 0 and 2 share a pair.
    for (const Case &c :
         {Case{1, "KWOZXJSDZXZB_153", "KWOZXJSDZXZB_154"}, Case{0, "KWOZXJSDZXZB_107", "KWOZXJSDZXZB_108"},
          Case{2, "KWOZXJSDZXZB_107", "KWOZXJSDZXZB_108"}}) {
        qApp->setProperty("roomType", c.roomType);
        // A new window for each room type starts with an idle throttle and the full interval; the
        // previous one was shortened to 30 ms.
        AVideoLinkMicWidget mic;
        mic.show();
        QSignalSpy dots(&mic, &AVideoLinkMicWidget::sigAddDot);
        QSignalSpy hands(&mic, &AVideoLinkMicWidget::sigIsHandUpClicked);
        QSignalSpy toasts(&mic, &AVideoLinkMicWidget::sigToastTip);
        EXPECT_EQ(mic.clickThrottle().interval(), AVideoLinkMicWidget::ClickThrottleMs);
        EXPECT_EQ(AVideoLinkMicWidget::ClickThrottleMs, 5000);

        clickRaise(mic);
        // Here false brings up the cancel page, true the opposite state. The window waits for this
        // answer and does not turn the page by itself in this test.
        mic.setHandsUpState(false); // the caller's answer: the hand is up
        EXPECT_EQ(mic.currentPage(), AVideoLinkMicWidget::CancelPage);
        // Both buttons share one throttle, so the raise click blocks this one too. A refused click
        // gives a toast but neither a dot nor a hand signal, which is why both counts stay at 1.
        clickCancel(mic); // within 5 s: refused
        ASSERT_EQ(dots.size(), 1);
        ASSERT_EQ(hands.size(), 1);
        EXPECT_TRUE(hands.at(0).at(0).toBool());
        EXPECT_EQ(dots.at(0).at(0).toString(), QString::fromLatin1(c.raiseDot));
        // Comparing parsed objects keeps the order of keys in the text out of the check. The
        // studentId comes from the qvzStudentId property.
        EXPECT_EQ(QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object(),
                  QJsonObject({{"courseId", "c1"},
                               {"ryId", "ry-1"},
                               {"linkmicLogId", "lm-1"},
                               {"diyLessonId", "d1"},
                               {"studentId", "s-local"}}));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.at(0).at(0).toString(), QStringLiteral("5秒内不要频繁点击，请稍后再试。"));

        mic.setClickThrottleInterval(30); // in place of the five seconds
        // The wait is shorter than the original 5000 ms, so it succeeds only if the new interval
        // also applies to the throttle already running.
        ASSERT_TRUE(waitUntil([&] { return !mic.clickThrottle().isActive(); }, 3000));
        clickCancel(mic);
        ASSERT_EQ(hands.size(), 2);
        EXPECT_FALSE(hands.at(1).at(0).toBool());
        EXPECT_EQ(dots.last().at(0).toString(), QString::fromLatin1(c.cancelDot));
    }
}

TEST_F(LinkMic, TheLocalStudentOnStageIsMe)
{
    auto local = member("tav_s_local", true, true);
    window.resetState();
    // The id equals the qvzStudentId property, so the label shows the word for "me" instead of the
    // given name, with no tip.
    window.setStudentInfo(QVariantMap{{"qvzStudentId", "s-local"}, {"studentName", "小明"}});
    EXPECT_EQ(window.nameLabel()->text(), QStringLiteral("我"));
    EXPECT_TRUE(window.nameLabel()->tipText().isEmpty());
    EXPECT_EQ(window.buttonStack()->currentIndex(), AVideoLinkMicWidget::ChosenPage);
    EXPECT_EQ(window.videoStack()->currentIndex(), AVideoLinkMicWidget::VideoPageIndex);
    window.setVideoUser(local.get());
    EXPECT_TRUE(window.videoTile()->isVisible());
    // While the local student is on stage, changes of the hand must not push the chosen page
    // aside.
    window.setHandsUpState(true);
    window.setHandsUpState(false);
    EXPECT_EQ(window.buttonStack()->currentIndex(), AVideoLinkMicWidget::ChosenPage);

    // Unbinding the local student goes back to the raise page, although the last hand state given
    // was false, which otherwise shows the cancel page.
    window.setVideoUser(nullptr);
    EXPECT_EQ(window.buttonStack()->currentIndex(), AVideoLinkMicWidget::RaisePage);
    EXPECT_EQ(window.videoStack()->currentIndex(), AVideoLinkMicWidget::WaitingPage);
    EXPECT_EQ(window.boundUser(), nullptr);
}

TEST_F(LinkMic, AnotherStudentsNameStateAndDeparture)
{
    auto other = member("tav_s_2", false, true);
    window.setHandsUpState(false);
    // The tags check that a name is shown as plain text and not as markup; the length forces it to
    // be cut.
    const QString longName = QStringLiteral("<b>一个名字非常非常非常非常非常长的同学</b>");
    window.setStudentInfo(QVariantMap{{"qvzStudentId", "s-2"}, {"studentName", longName}});
    const QString shown = window.nameLabel()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Measured with the label's own font, so the limit covers the ellipsis as well. The full name
    // moves to the tip.
    EXPECT_LE(window.nameLabel()->fontMetrics().horizontalAdvance(shown), AVideoLinkMicWidget::NameWidthLimit);
    EXPECT_EQ(window.nameLabel()->tipText(), longName);
    EXPECT_EQ(window.nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window.buttonStack()->currentIndex(), AVideoLinkMicWidget::CancelPage);

    // A name that fits must also clear the tip left by the long one.
    window.setStudentInfo(QVariantMap{{"qvzStudentId", "s-2"}, {"studentName", "小红"}});
    EXPECT_EQ(window.nameLabel()->text(), QStringLiteral("小红"));
    EXPECT_TRUE(window.nameLabel()->tipText().isEmpty());

    window.setVideoUser(other.get());
    EXPECT_TRUE(window.videoTile()->isVisible());
    // The window follows the bound member by itself: going off line swaps the tile for a notice,
    // and coming back restores it without another setVideoUser.
    other->setOnline(false);
    EXPECT_FALSE(window.videoTile()->isVisible());
    EXPECT_EQ(window.underVideoLabel()->text(), QStringLiteral("已离场"));
    other->setOnline(true);
    EXPECT_TRUE(window.videoTile()->isVisible());
    EXPECT_TRUE(window.underVideoLabel()->text().isEmpty());

    // Another student leaving the stage leaves the buttons as they are.
    window.setVideoUser(nullptr);
    EXPECT_EQ(window.buttonStack()->currentIndex(), AVideoLinkMicWidget::CancelPage);
    // Had the window kept following this member, the notice of departure would appear here.
    other->setOnline(false); // no longer followed
    EXPECT_TRUE(window.underVideoLabel()->text().isEmpty());
}

TEST_F(LinkMic, MembersAndWindowsGoingAwayWhileBound)
{
    auto first = member("tav_s_2", false, true);
    window.setStudentInfo(QVariantMap{{"qvzStudentId", "s-2"}, {"studentName", "小红"}});
    window.setVideoUser(first.get());
    // The member is destroyed while still bound, so the window has to forget it by itself; the
    // unbinding and reset that follow must work with no member left.
    first.reset(); // the controller let the member go
    EXPECT_EQ(window.boundUser(), nullptr);
    window.setVideoUser(nullptr);
    window.resetState();

    auto second = member("tav_s_3", false, true);
    {
        // The reverse order: the window dies at the end of this block while the member lives on,
        // and the member's next change must not reach it.
        AVideoLinkMicWidget gone;
        gone.setVideoUser(second.get());
    }
    second->setOnline(false); // the window is gone: nothing follows it
    QApplication::processEvents();
}

TEST_F(LinkMic, SlidesInFromItsLeft)
{
    window.hide();
    window.move(200, 100);
    window.showWithAnimation();
    EXPECT_TRUE(window.isVisible());
    // Checked before any events are processed, so this is the starting point: one window width
    // left of the target, 200 - 314 = -114.
    EXPECT_EQ(window.pos(), QPoint(200 - window.width(), 100));
    EXPECT_TRUE(waitUntil([&] { return window.pos() == QPoint(200, 100); }, 3000));
}
