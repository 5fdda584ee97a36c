// The answer card against the local school server: choosing and submitting,
// what is posted, how each reply ends, and what it does with replies and
// failures that are not its own.
#include "interactions/NormalAnswerWidget.h"

#include "trellis/ABorderLabel.h"
#include "interactions/AGoldAddWidget.h"
#include "widgets/APngAnimationLabel.h"
#include "widgets/AToastWidget.h"
#include "CardsTestSupport.h"
#include "interactions/NormalAnswerCheckboxWidget.h"
#include "QtTestHelpers.h"

#include <QApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using cardstest::CardsServer;
using testsupport::waitUntil;

namespace {

// Without the leading "/", which reply() and bodies() add; where requests or signals are built by
// hand below, it is added there.
const QString kPath = QStringLiteral("tav/learning/studentWin/user/live/interact/answer/save");

// Holds one card at a time and drives it by its own buttons. makeCard() sets it up, answer() takes
// it through one submission, and the tests then read its state, the posted body and the
// application properties.
class NormalAnswerWidgetTest : public cardstest::CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // The result movies are animated PNGs that need the plug-in, so it is made available
        // before any card exists.
        cardstest::loadApngPlugin();
    }
    void TearDown() override
    {
        // Deletes the card before the base class removes the session properties that it reads.
        card.reset();
        CardTest::TearDown();
    }

    // A card over the room, with the vote's data, shown.
    NormalAnswerWidget *makeCard(bool live = true, const QString &templateCode = "VOTE_TEMPLATE_2")
    {
        // On a second call the new card is built before the assignment deletes the old one, so for
        // a moment both exist. The returned pointer is valid until the next makeCard() or the end
        // of the test.
        card = std::make_unique<NormalAnswerWidget>(&room);
        card->setHttpOperator(server().httpOperator());
        card->setFixedSize(room.size());
        card->setLive(live);
        card->setInteractLogId("7788");
        // Also replaces the application's questionId and interactType, which until now held the
        // "-v" texts: the posted values 4455 and 3 come from here.
        card->setOption(QJsonObject{
            {"templateCode", templateCode}, {"questionId", 4455}, {"interactType", 3}, {"interactLogId", 7788}});
        room.show();
        card->show();
        return card.get();
    }

    // Returns null for a letter that the template does not have, and the callers click the result
    // unchecked, so ask only for letters that exist.
    QPushButton *option(const QString &letter)
    {
        for (QPushButton *button : card->optionPanel()->optionButtons())
            if (button->text() == letter)
                return button;
        return nullptr;
    }
    QPushButton *submit() { return card->optionPanel()->submitButton(); }

    // Chooses the letter and submits; waits until the reply was handled.
    bool answer(const QString &letter)
    {
        // A click on a selected option takes the choice back, so this expects a card on which the
        // letter is not chosen yet.
        option(letter)->click();
        submit()->click();
        // There are two ways to end: a handled result sets a kind other than 0, while a failure
        // leaves the kind at 0 and starts the close timer. Waiting for just one of them would time
        // out on the other.
        return waitUntil([this] { return card->resultKind() != 0 || card->closeTimer()->isActive(); });
    }

    // The room is also the card's parent. A QObject deleted early leaves its parent's list, so the
    // two owners do not delete it twice.
    std::unique_ptr<NormalAnswerWidget> card;
};

// The look is known only by the green in the style sheet; a new colour for chosen options has to
// be changed here too.
bool isSelectedLook(QPushButton *button)
{
    return button->styleSheet().contains("#1ED278");
}

} // namespace

TEST_F(NormalAnswerWidgetTest, ChoosingAndSubmittingPostsTheLastChoiceOnce)
{
    makeCard();
    QStringList letters;
    for (QPushButton *button : card->optionPanel()->optionButtons())
        letters << button->text();
    EXPECT_EQ(letters, QStringList({"A", "B", "C"}));
    EXPECT_FALSE(submit()->isEnabled());

    option("A")->click();
    EXPECT_TRUE(submit()->isEnabled());
    EXPECT_TRUE(isSelectedLook(option("A")));
    // The second click on the same option takes the choice back, and without a choice there is
    // nothing to submit.
    option("A")->click();
    EXPECT_FALSE(submit()->isEnabled()) << "the selected option clicked again is no choice";
    EXPECT_FALSE(isSelectedLook(option("A")));
    option("A")->click();
    EXPECT_TRUE(submit()->isEnabled());
    EXPECT_TRUE(isSelectedLook(option("A")));

    // Made after the clicks above, so the single dot expected at the end is the one for
    // submitting.
    QSignalSpy dots(card.get(), &NormalAnswerWidget::sigAddDot);
    option("B")->click();
    EXPECT_FALSE(isSelectedLook(option("A")));
    EXPECT_TRUE(isSelectedLook(option("B")));
    submit()->click();
    // No events are processed between the two clicks, so the first reply cannot have been handled:
    // the card itself has to refuse the second while its request is outstanding.
    submit()->click();
    EXPECT_TRUE(card->isSubmitted());
    ASSERT_TRUE(waitUntil([this] { return card->resultKind() != 0; }));

    const QJsonArray posted = server().bodies(kPath);
    ASSERT_EQ(posted.size(), 1) << "a second click posted again";
    const QJsonObject body = posted.at(0).toObject();
    // Only B is sent although A was chosen before it: a new choice replaces the old one and the
    // array has one entry.
    EXPECT_EQ(body.value("answers").toArray(), QJsonArray({"B"}));
    // The body's roomId is filled from the teacherRoomId property and not from roomId, whose value
    // here would be "roomId-v".
    EXPECT_EQ(body.value("roomId").toString(), QString("teacherRoomId-v"));
    EXPECT_EQ(body.value("playType").toInt(), 1);
    EXPECT_EQ(body.value("redEnvelopeClickCount").toString(), QString("1"));
    // The log and question ids travel as text, though setOption() got them as numbers. toString()
    // gives an empty string for a JSON number, so these lines check the type too; interactType
    // below stays a number.
    EXPECT_EQ(body.value("logId").toString(), QString("7788"));
    EXPECT_EQ(body.value("questionId").toString(), QString("4455"));
    EXPECT_EQ(body.value("interactType").toInt(), 3);
    EXPECT_EQ(body.value("studentName").toString(), QString("studentShowName-v"));
    EXPECT_EQ(body.value("groupCode").toString(), QString("groupId-v"));
    EXPECT_EQ(body.value("courseType").toString(), QString("courseTypeFlag-v"));
    // bodies() keeps only the body, so the header is read from the server's full record of the
    // request.
    const QJsonArray requests = testsupport::jsonArray(server().sim().requests(("/" + kPath).toStdString()));
    EXPECT_EQ(requests.at(0).toObject().value("headers").toObject().value("token").toString(), QString("tok-SECRET"));

    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QString("KWOZXJSDZXZB_67"));
    // The dot's second argument is itself JSON text and is parsed before its fields are compared.
    const QJsonObject dot = testsupport::jsonObject(dots.at(0).at(1).toString().toStdString());
    EXPECT_EQ(dot.value("answer").toString(), QString("B"));
    EXPECT_EQ(dot.value("ryid").toString(), QString("ryId-v"));
    EXPECT_EQ(dot.value("user").toInt(), 1);
}

// The counterpart of the live case: playType is 2 instead of 1, and the submit dot has another id.
TEST_F(NormalAnswerWidgetTest, ACardNotLiveSendsTheReplayKindAndDot)
{
    makeCard(false);
    QSignalSpy dots(card.get(), &NormalAnswerWidget::sigAddDot);
    ASSERT_TRUE(answer("C"));
    EXPECT_EQ(server().bodies(kPath).at(0).toObject().value("playType").toInt(), 2);
    ASSERT_EQ(dots.size(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QString("KWOZXJSDZXZB_83"));
}

TEST_F(NormalAnswerWidgetTest, TemplatesGiveTheirLettersAndAnUnknownOneNone)
{
    // The last two rows are a template code that the panel does not know and an empty one. Both
    // must give a card without options, not the letters of another template.
    const struct
    {
        const char *code;
        QStringList letters;
    } cases[] = {{"VOTE_TEMPLATE_1", {"A", "B"}},
                 {"VOTE_TEMPLATE_2", {"A", "B", "C"}},
                 {"VOTE_TEMPLATE_3", {"A", "B", "C", "D"}},
                 {"VOTE_TEMPLATE_9", {}},
                 {"", {}}};
    for (const auto &c : cases) {
        makeCard(true, c.code);
        QStringList letters;
        for (QPushButton *button : card->optionPanel()->optionButtons())
            letters << button->text();
        EXPECT_EQ(letters, c.letters) << c.code;
        if (!c.letters.isEmpty()) {
            // The submit button follows the last option at the options'
            // own distance: no empty place of a missing option between.
            QApplication::processEvents();
            // QRect::right() is the last pixel inside, so one more is taken off to get the free
            // pixels. An option at 100 with a width of 40 ends at 139; a button at 150 then leaves
            // 150 - 139 - 1 = 10.
            const QRect last = option(c.letters.last())->geometry();
            EXPECT_EQ(submit()->geometry().left() - last.right() - 1, NormalAnswerCheckboxWidget::OptionGap) << c.code;
            // The first click on the last option added selects it.
            option(c.letters.last())->click();
            EXPECT_TRUE(submit()->isEnabled()) << c.code;
        }
        // Checked for the unknown templates as well: the properties are set whether or not there
        // are letters to show.
        EXPECT_EQ(qApp->property("questionId").toString(), QString("4455"));
        EXPECT_EQ(qApp->property("interactType").toInt(), 3);
    }
}

TEST_F(NormalAnswerWidgetTest, EachReplyEndsAsItSays)
{
    // Each row is one reply to the same click on B, so the outcome depends on the reply alone.
    // Kind 1 means that the given answer contains the correct one, 2 that it does not, and 3 that
    // the reply names no correct answer.
    const struct
    {
        const char *name;
        QJsonObject reply; // empty: the raw text below
        const char *text;
        int kind; // 0: failed
        // The lesson's gold afterwards, starting from 10. The large count 4294967299 is 2^32 + 3:
        // cut to 32 bits it would be 3 and make 13, so the expected 10 shows that it was refused.
        // A pure vote adds nothing even with 3 coins in its reply.
        int gold;
        // The code that the kick-off signal must carry, or null when it must not be sent: code
        // 1006 sends it, 2001 is an ordinary failure.
        const char *kickOff;
    } cases[] = {
        {"correct",
         {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 3}}}},
         nullptr,
         1,
         13,
         nullptr},
        {"wrong, coins as text",
         {{"success", true}, {"data", QJsonObject{{"answer", "A"}, {"correctAnswer", "B"}, {"coinsCount", "2"}}}},
         nullptr,
         2,
         12,
         nullptr},
        {"contains the correct answer",
         {{"success", true}, {"data", QJsonObject{{"answer", "AB"}, {"correctAnswer", "B"}, {"coinsCount", 1}}}},
         nullptr,
         1,
         11,
         nullptr},
        // A count below 0 or beyond the int range is no gain: it takes no
        // gold away and does not wrap.
        {"negative coins",
         {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", -5}}}},
         nullptr,
         1,
         10,
         nullptr},
        {"coins beyond the int range",
         {{"success", true},
          {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 4294967299.0}}}},
         nullptr,
         1,
         10,
         nullptr},
        {"pure vote",
         {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", ""}, {"coinsCount", 3}}}},
         nullptr,
         3,
         10,
         nullptr},
        {"not json", {}, "<html>busy</html>", 0, 10, nullptr},
        {"success as text",
         {{"success", "true"}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}}}},
         nullptr,
         0,
         10,
         nullptr},
        {"kicked off", {{"success", false}, {"errorCode", "1006"}}, nullptr, 0, 10, "1006"},
        {"other failure", {{"success", false}, {"errorCode", "2001"}}, nullptr, 0, 10, nullptr},
    };
    for (const auto &c : cases) {
        // Drops the reply and the recorded requests of the row before, so that each row sees only
        // its own.
        server().reset();
        if (c.text)
            server().replyText(kPath, c.text);
        else
            server().reply(kPath, c.reply);
        // The row before may have raised the gold, and the expected totals all count from 10.
        qApp->setProperty("lessonGoldNum", 10);
        makeCard();
        // The card is new for each row, so the spy has to be made again as well.
        QSignalSpy kicks(card.get(), &NormalAnswerWidget::signalUserKickOff);
        ASSERT_TRUE(answer("B")) << c.name;
        EXPECT_EQ(card->resultKind(), c.kind) << c.name;
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.gold) << c.name;
        EXPECT_EQ(kicks.size(), c.kickOff ? 1 : 0) << c.name;
        if (c.kickOff && !kicks.isEmpty()) {
            EXPECT_EQ(kicks.at(0).at(0).toString(), QString(c.kickOff));
        }
        if (c.kind == 0) {
            EXPECT_EQ(card->pageStack()->currentWidget(), card->optionPanel()) << c.name;
            // The toast is one instance shared by the program, so its parent is checked to be this
            // row's card and not an earlier one.
            EXPECT_EQ(AToastWidget::instance()->parentWidget(), card.get()) << c.name;
            EXPECT_EQ(AToastWidget::instance()->displayedText(), QString("提交失败")) << c.name;
            EXPECT_EQ(card->closeTimer()->interval(), 3000) << c.name;
            EXPECT_TRUE(card->closeTimer()->isActive()) << c.name;
            // The real interval was checked just above; it is cut to 1 ms so that the row does not
            // wait three seconds to see the card hide.
            card->closeTimer()->setInterval(1);
            card->closeTimer()->start();
            EXPECT_TRUE(waitUntil([this] { return !card->isVisible(); })) << c.name;
        } else {
            EXPECT_EQ(card->pageStack()->currentWidget(), card->resultPage()) << c.name;
            // The label shows the gain and not the total: 13 - 10 = 3 for the first row. A pure
            // vote shows 0.
            EXPECT_EQ(card->goldAdd()->numberLabel()->text(), QString::number(c.kind == 3 ? 0 : c.gold - 10)) << c.name;
        }
    }
}

TEST_F(NormalAnswerWidgetTest, TheResultMovieEndsAndTheCardHidesThreeSecondsLater)
{
    // The coins must be above 0 here, since the gold number checked later does not appear for a
    // gain of 0.
    server().reply(
        kPath, {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 2}}}});
    makeCard();
    ASSERT_TRUE(answer("B"));
    const QString movie = card->resultAnimation()->movie()->fileName();
    EXPECT_TRUE(movie.endsWith("apng/correct.png")) << movie.toStdString();
    // More than one frame shows that the file was read as an animation and not as a single still
    // picture.
    EXPECT_GT(card->resultAnimation()->frameCount(), 1) << "the result movie is animated";
    const QWidget *page = card->resultPage();
    // The page is 400 x 400, so it stands at (300, 150) in the 1000 x 700 card, and at (200, 100)
    // once the card is 800 x 600.
    EXPECT_EQ(page->pos(), QPoint((1000 - 400) / 2, (700 - 400) / 2)) << "the result page is centred";
    EXPECT_FALSE(card->goldAdd()->isVisible()) << "the gold shows only with the rewards";
    card->setFixedSize(800, 600);
    // Waits instead of checking at once, so the page may be moved by an event that is handled
    // after the resize.
    EXPECT_TRUE(waitUntil([page] { return page->pos() == QPoint(200, 100); })) << "re-centred after a resize";

    // Must be made while the movie still plays; an end before this line would be missed and the
    // wait would fail.
    QSignalSpy finished(card->resultAnimation(), &APngAnimationLabel::movieFinished);
    ASSERT_TRUE(testsupport::waitForSignal(finished, 5000)) << "the result movie never ended";
    EXPECT_EQ(card->closeTimer()->interval(), 3000);
    EXPECT_TRUE(card->closeTimer()->isActive());
    // The end of the movie only starts the countdown: the card has to stay visible until the timer
    // fires.
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(waitUntil([this] { return card->goldAdd()->isVisible(); }, 3000))
        << "coins 2: the gold slides in after the reward delay";
    // Shortened after its interval was checked, so the hiding is seen without the three seconds.
    card->closeTimer()->setInterval(1);
    card->closeTimer()->start();
    EXPECT_TRUE(waitUntil([this] { return !card->isVisible(); }));
}

TEST_F(NormalAnswerWidgetTest, TheRunOfCorrectAnswersPicksItsPicture)
{
    // A picture is chosen by the run's length, with 9 falling under the "6+" picture. The zoom
    // needs more: a live card and a correct answer. The fourth row is not live and the fifth is
    // answered wrongly, so both get the picture without the zoom.
    const struct
    {
        int combo;
        bool live;
        const char *correctAnswer;
        const char *picture; // nullptr: no picture set, combo hidden
        bool zooms;
    } cases[] = {
        {1, true, "B", nullptr, false},
        {4, true, "B", "continue_correct_4.png", true},
        {9, true, "B", "continue_correct_6+.png", true},
        {4, false, "B", "continue_correct_4.png", false},
        {4, true, "A", "continue_correct_4.png", false},
    };
    for (const auto &c : cases) {
        server().reset();
        // The run's length is sent as text here, and the signal must still deliver it as a number.
        // Coins are 0, so that the gold number has to stay hidden in every row.
        server().reply(kPath, {{"success", true},
                               {"data", QJsonObject{{"answer", "B"},
                                                    {"correctAnswer", c.correctAnswer},
                                                    {"coinsCount", 0},
                                                    {"comboCount", QString::number(c.combo)}}}});
        makeCard(c.live);
        // Set before the submission, so that the rewards start after 1 ms instead of the usual
        // delay.
        card->rewardTimer()->setInterval(1);
        QSignalSpy combos(card.get(), &NormalAnswerWidget::signalComboChanged);
        ASSERT_TRUE(answer("B"));
        ASSERT_EQ(combos.size(), 1);
        EXPECT_EQ(combos.at(0).at(0).toInt(), c.combo);
        // The picture and the zoom are checked only once the reward timer has run out, since that
        // is when the rewards are shown.
        ASSERT_TRUE(waitUntil([this] { return !card->rewardTimer()->isActive(); }));
        const QString picture = card->comboLabel()->imagePath();
        if (c.picture)
            EXPECT_TRUE(picture.endsWith(c.picture)) << c.combo << " " << picture.toStdString();
        else
            EXPECT_TRUE(picture.endsWith("continue_correct_6+.png")) << "the first picture stays unset";
        EXPECT_EQ(card->comboLabel()->isVisible(), c.zooms) << c.combo << " live " << c.live;
        // Checked straight after the timer ends, while a zoom that was started is still running.
        EXPECT_EQ(card->comboZoom()->state() == QAbstractAnimation::Running, c.zooms) << c.combo;
        EXPECT_FALSE(card->goldAdd()->isVisible()) << "coins 0: the gold number never shows";
    }
}

// All windows share one operator, so a card hears the signals for every request. The test sends
// such signals by hand, before and after the card's own answer, and looks for changes to the gold,
// the close timer and the visibility.
TEST_F(NormalAnswerWidgetTest, RepliesAndFailuresThatAreNotItsOwnChangeNothing)
{
    server().reply(
        kPath, {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 3}}}});
    makeCard();
    QObject *http = server().operatorObject();
    // The reply carries the number of its request in "replayId". The path and the content fit this
    // card exactly, so the number is all that tells a foreign reply from its own.
    const auto answerOf = [http](int requestId) {
        const QJsonObject reply{{"replayId", requestId},
                                {"success", true},
                                {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 3}}}};
        QMetaObject::invokeMethod(http, "sglHttpRequestFinish", Q_ARG(QString, "/" + kPath), Q_ARG(QJsonObject, reply),
                                  Q_ARG(QString, QString()));
    };
    // Sends the four failure signals together. Two carry the request's number, the other two only
    // the path, which is the same for another window's answer.
    const auto failureOf = [http](int requestId) {
        QMetaObject::invokeMethod(http, "sglHttpRequestError", Q_ARG(QString, "/" + kPath), Q_ARG(int, 500),
                                  Q_ARG(QString, QString()));
        QMetaObject::invokeMethod(http, "sglHttpRequestFailed", Q_ARG(int, requestId), Q_ARG(QString, "/" + kPath),
                                  Q_ARG(int, 500), Q_ARG(QString, QString()));
        QMetaObject::invokeMethod(http, "sglhttptimeout", Q_ARG(QString, "/" + kPath));
        QMetaObject::invokeMethod(http, "sglHttpRequestTimedOut", Q_ARG(int, requestId), Q_ARG(QString, "/" + kPath));
    };
    // Another window's answer failed, and another was answered, before this
    // card submitted.
    failureOf(-1);
    answerOf(-1);
    EXPECT_FALSE(card->closeTimer()->isActive());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10);

    ASSERT_TRUE(answer("B"));
    ASSERT_EQ(qApp->property("lessonGoldNum").toInt(), 13);
    // First the card's own number again, then a number that it never had. Either one, if handled,
    // would raise the gold from 13 to 16.
    answerOf(card->requestId());
    answerOf(card->requestId() + 1000);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13) << "a second or foreign reply added gold";
    // Once its answer is answered, another window's failure is not its own.
    failureOf(card->requestId() + 1000);
    // The result movie is what should lead to closing now; an active timer here would come from
    // the foreign failure.
    EXPECT_FALSE(card->closeTimer()->isActive());
}

// The card gives up on a time-out by showing the toast and starting to close, yet the server may
// have counted the answer. A reply that comes before the card is gone must still bring the result
// and the gold.
TEST_F(NormalAnswerWidgetTest, AFailureWhileOutstandingClosesAndALateReplyIsStillHandled)
{
    server().reply(
        kPath, {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 3}}}});
    // The reply is held back so that the time-out comes first.
    server().sim().addRoute(QJsonDocument(QJsonObject{{"method", "POST"},
                                                      {"path", "/" + kPath},
                                                      {"delayMs", 600},
                                                      {"json", QJsonObject{{"success", true},
                                                                           {"data", QJsonObject{{"answer", "B"},
                                                                                                {"correctAnswer", "B"},
                                                                                                {"coinsCount", 3}}}}}})
                                .toJson(QJsonDocument::Compact)
                                .toStdString());
    makeCard();
    // answer() does not fit here: it would wait for the reply, and the time-out has to be sent
    // before that.
    option("B")->click();
    submit()->click();
    // Carries the card's real request number, so it counts as its own failure. The true reply is
    // held for 600 ms and comes well within the three seconds of the close timer.
    QMetaObject::invokeMethod(server().operatorObject(), "sglHttpRequestTimedOut", Q_ARG(int, card->requestId()),
                              Q_ARG(QString, "/" + kPath));
    EXPECT_TRUE(card->closeTimer()->isActive());
    EXPECT_EQ(AToastWidget::instance()->displayedText(), QString("提交失败"));
    // Waits for the kind alone, because the close timer is already active and answer()'s condition
    // would hold at once.
    ASSERT_TRUE(waitUntil([this] { return card->resultKind() != 0; }));
    EXPECT_EQ(card->resultKind(), 1);
    // 10 + 3: the late reply is counted, and counted once.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 13);
}

TEST_F(NormalAnswerWidgetTest, DeletingTheCardWhileItsAnswerOrRewardIsUnderWayEndsCleanly)
{
    server().reply(
        kPath, {{"success", true}, {"data", QJsonObject{{"answer", "B"}, {"correctAnswer", "B"}, {"coinsCount", 2}}}});
    // Watches the operator and not the card, so it still reports the reply after the card is
    // deleted.
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    makeCard();
    option("B")->click();
    submit()->click();
    // Deleted before any events are processed, so the reply arrives when nobody is left to handle
    // it; the gold then stays at 10.
    card.reset();
    ASSERT_TRUE(testsupport::waitForSignal(replies, 10000));
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 10) << "a deleted card handled its reply";

    makeCard();
    ASSERT_TRUE(answer("B"));
    // Makes sure that the rewards are still pending, so the deletion below really hits a running
    // timer.
    ASSERT_TRUE(card->rewardTimer()->isActive());
    // A QPointer turns null when its object is deleted, which shows that the gold number goes with
    // its card and is not left in the room.
    QPointer<AGoldAddWidget> gold = card->goldAdd();
    card.reset();
    EXPECT_TRUE(gold.isNull());
    // A card made afterwards works as the first one.
    makeCard();
    // A is clicked, but the reply says B was given. The kind follows the reply's fields and not
    // the card's own choice.
    ASSERT_TRUE(answer("A"));
    EXPECT_EQ(card->resultKind(), 1) << "the reply names B as given and correct";
    // Two handled answers of 2 coins each: 10 + 2 + 2. The first card's reply added nothing, as it
    // was deleted before.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 14);
}

// Drags by a series of steps, each measured from the last accepted mouse point. A step past one
// edge is held at that edge, and a step out on both axes is dropped.
TEST_F(NormalAnswerWidgetTest, ThePanelIsDraggedOnlyInsideTheCard)
{
    makeCard();
    NormalAnswerCheckboxWidget *panelWidget = card->optionPanel();
    QWidget *panel = panelWidget->panel();
    // The panel gets its place when events are processed; a start position read earlier could
    // change during the drag.
    ASSERT_TRUE(waitUntil([&] { return panel->y() > 0; }));
    // Sends the events straight to the widget, without a real pointer. A release reports no button
    // as held, while a press or move reports the left one.
    const auto send = [panelWidget](QEvent::Type type, const QPoint &at) {
        QMouseEvent event(type, at, panelWidget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panelWidget, &event);
    };
    const QPoint start = panel->pos();
    const QPoint grab = panel->geometry().center();
    send(QEvent::MouseButtonPress, grab);
    // Far past the right edge on one axis only: the panel stops at the edge and keeps its height.
    // The mouse point is still taken as the start of the next step.
    send(QEvent::MouseMove, grab + QPoint(2000, 0));
    EXPECT_EQ(panel->pos(), QPoint(panelWidget->width() - panel->width(), start.y())) << "kept at the right edge";
    const QPoint before = panel->pos();
    // From the last point this is a step of (2000, -3000), which leaves the card on both axes.
    send(QEvent::MouseMove, grab + QPoint(4000, -3000));
    EXPECT_EQ(panel->pos(), before) << "a step out on both axes is ignored";
    // The expected (-100, -10) is counted from (2000, 0), the last accepted point. Had the dropped
    // step moved that point, this one would be (-2100, 2990) instead.
    send(QEvent::MouseMove, grab + QPoint(1900, -10));
    EXPECT_EQ(panel->pos(), before + QPoint(-100, -10)) << "a step inside moves the panel";
    send(QEvent::MouseButtonRelease, grab);
    // Without the release this would be a step of (-1900, 10) and would pull the panel to the
    // left.
    send(QEvent::MouseMove, grab);
    EXPECT_EQ(panel->pos(), before + QPoint(-100, -10)) << "moved after the release";
}
