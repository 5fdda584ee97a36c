// The sign-in card against the local school server: every click posts, and
// each reply ends the card as it says.
#include "interactions/SignInWidget.h"

#include "widgets/AToastWidget.h"
#include "CardsTestSupport.h"
#include "QtTestHelpers.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using cardstest::CardsServer;
using testsupport::waitUntil;

namespace {

// Kept without a leading slash, the form in which the server helper takes it in reply() and
// bodies(); the test that calls slotFailed() itself puts the "/" in front.
const QString kSignInPath = QStringLiteral("tav/learning/studentWin/user/live/sign");

class SignInWidgetTest : public cardstest::CardTest
{
protected:
    // The card goes before the base fixture is torn down, because it was built on room and holds
    // the server's operator, both of which come from that base.
    void TearDown() override
    {
        card.reset();
        CardTest::TearDown();
    }

    // Replaces the card of an earlier call: the new one is built first, then the assignment
    // deletes the old one. References and spies on the old card are stale from then on. The
    // operator is set before the card is returned, so a click in a test can already post.
    SignInWidget &makeCard()
    {
        card = std::make_unique<SignInWidget>(&room);
        card->setHttpOperator(server().httpOperator());
        card->setFixedSize(room.size());
        card->show();
        return *card;
    }

    // Owned by the fixture, so a test can delete the card at a moment it chooses, for instance
    // while a request is still running.
    std::unique_ptr<SignInWidget> card;
};

} // namespace

// Each row runs one whole round: script the reply, build a card, click, wait for the close timer,
// then compare page, gold, toast and signals. The started timer is the sign that the reply has
// been dealt with, on success and on failure alike.
TEST_F(SignInWidgetTest, EachReplyEndsTheCardAsItSays)
{
    const struct
    {
        const char *name;
        QJsonObject reply;
        bool succeeded;
        // The gold expected after the reply, counted from the 10 set before the click: 13 means
        // three coins were added, 10 that nothing changed.
        int gold;
        const char *toast; // nullptr: no toast
        // Null where no kick-off is expected; the check counts the signals and does not compare
        // the code itself.
        const char *kickOff;
    } cases[] = {
        {"signed",
         {{"code", "SUCCESS"}, {"success", true}, {"data", QJsonObject{{"coinsCount", 3}}}},
         true,
         13,
         nullptr,
         nullptr},
        {"coins as text",
         {{"code", "SUCCESS"}, {"success", true}, {"data", QJsonObject{{"coinsCount", "3"}}}},
         true,
         13,
         nullptr,
         nullptr},
        // A count out of range adds nothing: no gold taken away, no wrap.
        {"coins negative",
         {{"code", "SUCCESS"}, {"success", true}, {"data", QJsonObject{{"coinsCount", -5}}}},
         true,
         10,
         nullptr,
         nullptr},
        {"coins beyond the int range",
         {{"code", "SUCCESS"}, {"success", true}, {"data", QJsonObject{{"coinsCount", 2147483648.0}}}},
         true,
         10,
         nullptr,
         nullptr},
        {"not a success", {{"code", "SUCCESS"}, {"success", false}}, false, 10, nullptr, nullptr},
        {"server message",
         {{"success", false}, {"failCode", "100000"}, {"msg", "<b>签到已结束</b>"}},
         false,
         10,
         "<b>签到已结束</b>",
         nullptr},
        {"kicked off", {{"success", false}, {"errorCode", "1003"}}, false, 10, nullptr, "1003"},
    };
    for (const auto &c : cases) {
        server().reset();
        server().reply(kSignInPath, c.reply);
        // The property belongs to the application and outlives the card. Without this line the
        // second row would start from the 13 of the first and end at 16.
        qApp->setProperty("lessonGoldNum", 10);
        // One toast instance serves all rows, so it is given an empty text before the new card
        // exists; the parent check further down then speaks of this card's toast.
        AToastWidget::instance()->showToast(QString());
        makeCard();
        // Both spies need the new card and must exist before the click, as a spy does not record
        // what was emitted earlier.
        QSignalSpy kicks(card.get(), &SignInWidget::signalUserKickOff);
        QSignalSpy dots(card.get(), &SignInWidget::sigAddDot);
        card->signButton()->click();
        // Stops the test when the time runs out, since the checks below mean nothing before the
        // reply has been handled.
        ASSERT_TRUE(waitUntil([this] { return card->closeTimer()->isActive(); })) << c.name;
        EXPECT_EQ(card->closeTimer()->interval(), 3000);
        // Compares two truth values, so a failed sign-in must also leave the success page out of
        // sight.
        EXPECT_EQ(card->pageStack()->currentWidget() == card->signSucceedPage(), c.succeeded) << c.name;
        if (c.succeeded) {
            // The label shows the coins added and not the new total: 13 - 10 reads "+3", and a
            // count that is turned away reads "+0".
            EXPECT_EQ(card->coinsLabel()->text(), QString("+%1").arg(c.gold - 10)) << c.name;
        }
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.gold) << c.name;
        const bool toastHere = AToastWidget::instance()->parentWidget() == card.get();
        EXPECT_EQ(toastHere, c.toast != nullptr) << c.name;
        if (c.toast) {
            // The message arrives with tags in it and has to be displayed as typed, not rendered
            // as bold text.
            EXPECT_EQ(AToastWidget::instance()->displayedText(), QString(c.toast));
            EXPECT_TRUE(testsupport::labelsShowingMarkup(AToastWidget::instance()).isEmpty());
        }
        EXPECT_EQ(kicks.size(), c.kickOff ? 1 : 0) << c.name;
        // One dot is expected per click whatever the reply says. It is an assertion because at(0)
        // on an empty list would be out of range.
        ASSERT_EQ(dots.size(), 1);
        EXPECT_EQ(dots.at(0).at(0).toString(), QString("KWOZXJSDZXZB_71"));
        // The 3000 ms were checked above; the interval is cut to 1 ms only to see the timer hide
        // the card without the long wait.
        card->closeTimer()->setInterval(1);
        card->closeTimer()->start();
        EXPECT_TRUE(waitUntil([this] { return !card->isVisible(); })) << c.name;
    }
}

// The second click comes before the first reply is waited for, so a request under way must not
// block the next one.
TEST_F(SignInWidgetTest, EveryClickPostsAndEverySuccessAddsItsGold)
{
    makeCard();
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    card->signButton()->click();
    card->signButton()->click();
    // Waits for the replies and not just the posts, because the gold is added when a reply
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return replies.size() >= 2; }));
    const QJsonArray posted = server().bodies(kSignInPath);
    ASSERT_EQ(posted.size(), 2);
    // Whole objects are compared, so a missing field fails the test just as an additional one
    // does.
    EXPECT_EQ(posted.at(0).toObject(), QJsonObject({{"classId", "classId-v"},
                                                    {"courseId", "courseId-v"},
                                                    {"diyLessonId", "diyLessonId-v"},
                                                    {"qvzStudentId", "qvzStudentId-v"},
                                                    {"ryId", "ryId-v"},
                                                    {"roomId", "roomId-v"},
                                                    {"userLectureId", "userLectureId-v"},
                                                    {"lessonStartTime", "lessonStartTime-v"},
                                                    {"lessonEndTime", "lessonEndTime-v"}}));
    // 10 at the start, then 3 for each of the two replies.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 16) << "the shipped reply gives 3 each time";
}

// Calls the failure slot directly, without a request, so that every kind of failure in the list
// can be produced at will.
TEST_F(SignInWidgetTest, EachOfItsFailuresShowsTheFailure)
{
    makeCard();
    using Failure = KWORequestsUnderWay::Failure;
    for (Failure why : {Failure::Refused, Failure::TimedOut, Failure::Empty, Failure::WrongShape}) {
        // Timer and toast are put back in each round; otherwise the result of the previous failure
        // would satisfy the checks of the next.
        card->closeTimer()->stop();
        AToastWidget::instance()->showToast(QString());
        card->slotFailed(1, "/" + kSignInPath, why, 500);
        EXPECT_EQ(AToastWidget::instance()->displayedText(), QString("签到失败")) << int(why);
        EXPECT_TRUE(card->closeTimer()->isActive()) << int(why);
    }
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
}

// The spy watches the operator object, which outlives the card, so the test can tell that the
// reply came in after the card was gone. That late reply must add no gold.
TEST_F(SignInWidgetTest, DeletingTheCardWhileItsRequestIsUnderWayEndsCleanly)
{
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    makeCard().signButton()->click();
    card.reset();
    ASSERT_TRUE(testsupport::waitForSignal(replies, 10000));
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);
}
