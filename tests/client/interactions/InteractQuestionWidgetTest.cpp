// The pushed-question window's reactions that need no page: the exercise
// address and data, the answer the page reports, the page's errors as
// analytics events and the calls that only signal the owner.
#include "interactions/InteractQuestionWidget.h"
#include "interactions/LessonGold.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window, but the lesson's state lives in properties of the one application
// object, which outlast a test. A test fills those properties, drives the window through
// loadExercise and the page's slots, and reads the outcome from getters, signal spies or the
// properties themselves.
class InteractQuestionWidgetTest : public ::testing::Test
{
protected:
    // Setting an invalid QVariant removes a dynamic property, so the next test starts as if no
    // lesson had set it. A test that sets a further property must add its name to this list, or
    // the value leaks into the tests that run after it.
    void TearDown() override
    {
        for (const char *name :
             {"exerciseHost", "lessonGoldNum", "courseId", "ryId", "institutionId", "studentShowName"})
            qApp->setProperty(name, QVariant());
    }

    // No browser manager: the window keeps what it is given and shows nothing.
    InteractQuestionWidget window{nullptr};
};

} // namespace

TEST_F(InteractQuestionWidgetTest, ExerciseAddressCarriesTheThreeIdsEncoded)
{
    // The host as the settings may give it, with a slash at its end.
    qApp->setProperty("exerciseHost", "https://exercise.test/");
    // The second row puts separators inside the ids. Unencoded, "c 1&questionId=9" would bring a
    // second questionId into the query and the # in "d/2#x" would cut off everything after it. The
    // last row fixes that empty ids keep their keys.
    const struct
    {
        QString courseId, diyLessonId, exerciseId;
        const char *url;
    } cases[] = {
        {"1001", "2002", "3003", "https://exercise.test/exercise_qa?courseId=1001&diyLessonId=2002&questionId=3003"},
        {"c 1&questionId=9", "d/2#x", QString::fromUtf8("题=7"),
         "https://exercise.test/exercise_qa?courseId=c%201%26questionId%3D9&diyLessonId=d%2F2%23x"
         "&questionId=%E9%A2%98%3D7"},
        {"", "", "", "https://exercise.test/exercise_qa?courseId=&diyLessonId=&questionId="},
    };
    for (const auto &c : cases) {
        window.loadExercise(1, c.courseId, c.diyLessonId, c.exerciseId, "log-1", 0, 2);
        EXPECT_EQ(window.exerciseUrl(), QString(c.url));
        // Reading the address back checks the encoding from the other side: exactly three items
        // means that no & inside an id opened a fourth, and full decoding must give back the very
        // text passed in.
        const QUrlQuery query(QUrl(window.exerciseUrl()));
        EXPECT_EQ(query.queryItems().size(), 3) << c.url;
        EXPECT_EQ(query.queryItemValue("courseId", QUrl::FullyDecoded), c.courseId);
        EXPECT_EQ(query.queryItemValue("diyLessonId", QUrl::FullyDecoded), c.diyLessonId);
        EXPECT_EQ(query.queryItemValue("questionId", QUrl::FullyDecoded), c.exerciseId);
    }
}

TEST_F(InteractQuestionWidgetTest, ExerciseDataFollowsTheQuestionTheLessonAndTheAnswer)
{
    qApp->setProperty("courseId", "c-7");
    qApp->setProperty("ryId", "ry-8");
    qApp->setProperty("studentShowName", QString::fromUtf8("小明"));
    EXPECT_EQ(window.exerciseData().value("interactType").toInt(), 1) << "before any question";
    EXPECT_EQ(window.exerciseData().value("checkAnswer").toInt(), 1) << "before any question";

    const struct
    {
        bool live;
        int institution;
        int playType;
        bool institutionKey;
    } cases[] = {{true, 24, 1, true}, {false, 23, 2, false}, {false, 0, 2, false}};
    for (const auto &c : cases) {
        // Zero stands for a lesson without an institution, so the property is removed rather than
        // set to "0". Other numbers are handed over as text.
        qApp->setProperty("institutionId", c.institution ? QVariant(QString::number(c.institution)) : QVariant());
        window.setLive(c.live);
        // The two "ignored" ids go into the address only; the data must show "c-7" from the
        // application property instead. The 4, 3 and 2 come back below as interactType, source and
        // checkAnswer.
        window.loadExercise(4, "ignored", "ignored", "q-5", "log-6", 3, 2);
        const QJsonObject data = window.exerciseData();
        EXPECT_EQ(data.value("playType").toInt(), c.playType);
        EXPECT_EQ(data.value("institutionId").toString(), c.institutionKey ? QString("24") : QString());
        // A missing key also reads as an empty string, so only contains() tells an absent
        // institutionId from an empty one.
        EXPECT_EQ(data.contains("institutionId"), c.institutionKey);
        EXPECT_EQ(data.value("interactType").toInt(), 4);
        EXPECT_EQ(data.value("source").toInt(), 3);
        EXPECT_EQ(data.value("checkAnswer").toInt(), 2);
        EXPECT_EQ(data.value("questionId").toString(), QString("q-5"));
        EXPECT_EQ(data.value("logId").toString(), QString("log-6"));
        EXPECT_EQ(data.value("courseId").toString(), QString("c-7")) << "taken from the lesson";
        EXPECT_EQ(data.value("studentId").toString(), QString("ry-8"));
        EXPECT_EQ(data.value("studentName").toString(), QString::fromUtf8("小明"));
        EXPECT_EQ(data.value("groupName").toString(), QString());

        // Even an empty answer object turns checkAnswer from 2 to 1. The loadExercise of the next
        // row sets it to 2 again, so the rows do not depend on each other.
        window.slotInvokeMethodNotify("answerResult", {QString("{}")});
        EXPECT_EQ(window.exerciseData().value("checkAnswer").toInt(), 1) << "after an answer";
    }
}

TEST_F(InteractQuestionWidgetTest, AnAnsweredQuestionCompletesAndEarnsItsGold)
{
    const struct
    {
        const char *name;
        QVariantList arguments;
        // The values signalComboChanged must carry, in order; an empty list means the signal must
        // not come at all. A comboCount of 0 is still signalled, while a missing one is not.
        QList<int> combos;
        // The lesson's total afterwards, counted from 10: three coins give 13. An amount out of
        // range is dropped, not trimmed to the bound, so both -100000 and 2000000000 leave 10.
        // Coins count only when success is a JSON true; the text "true" earns nothing.
        int gold;
    } cases[] = {
        {"combo and coins", {QString("{\"success\":true,\"data\":{\"comboCount\":0,\"coinsCount\":3}}")}, {0}, 13},
        {"numeric texts",
         {QString("{\"success\":true,\"data\":{\"comboCount\":\"4\",\"coinsCount\":\"3\"}}")},
         {4},
         13},
        {"no combo", {QString("{\"success\":true,\"data\":{\"coinsCount\":2}}")}, {}, 12},
        {"no data", {QString("{\"success\":true}")}, {}, 10},
        {"not successful", {QString("{\"success\":false,\"data\":{\"comboCount\":1,\"coinsCount\":3}}")}, {}, 10},
        {"success as text", {QString("{\"success\":\"true\",\"data\":{\"coinsCount\":3}}")}, {}, 10},
        {"empty object", {QString("{}")}, {}, 10},
        {"not json", {QString("{\"success\":true,")}, {}, 10},
        {"no argument", {}, {}, 10},
        {"negative coins", {QString("{\"success\":true,\"data\":{\"coinsCount\":-100000}}")}, {}, 10},
        {"coins beyond the bound", {QString("{\"success\":true,\"data\":{\"coinsCount\":2000000000}}")}, {}, 10},
    };
    for (const auto &c : cases) {
        // The total adds up in the application property, so each row has to put it back to 10.
        qApp->setProperty("lessonGoldNum", 10);
        // Loading also clears the answered state left by the row before, which the next line
        // checks.
        window.loadExercise(1, "c", "d", "q", "l", 0, 2);
        EXPECT_FALSE(window.isAnswered());
        // Both spies are made anew in each round, so their counts start at zero and belong to this
        // row alone.
        QSignalSpy combos(&window, &InteractQuestionWidget::signalComboChanged);
        QSignalSpy completed(&window, &InteractQuestionWidget::signalCompleteAnswer);
        window.slotInvokeMethodNotify("answerResult", c.arguments);
        QList<int> seen;
        for (const auto &combo : combos)
            seen << combo.at(0).toInt();
        EXPECT_EQ(seen, c.combos) << c.name;
        EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), c.gold) << c.name;
        // Completion does not hang on the payload: broken JSON, a missing argument or a refused
        // success still completes the question exactly once, only without gold.
        EXPECT_EQ(completed.size(), 1) << c.name;
        EXPECT_TRUE(window.isAnswered()) << c.name;
    }
}

// A page that reports its answer again and again earns at most the bound of
// one page for its exercise; the next exercise earns its own.
TEST_F(InteractQuestionWidgetTest, RepeatedAnswersOfOneExerciseStayWithinTheBound)
{
    qApp->setProperty("lessonGoldNum", 0);
    const QVariantList answer{QString("{\"success\":true,\"data\":{\"coinsCount\":9000}}")};
    window.loadExercise(1, "c", "d", "q", "log-repeat", 0, 2);
    // Five answers of 9000 would make 45000 if each were paid in full; the total must stop exactly
    // at MaxPageGain.
    for (int call = 0; call < 5; ++call)
        window.slotInvokeMethodNotify("answerResult", answer);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), LessonGold::MaxPageGain);
    window.loadExercise(1, "c", "d", "q2", "log-next", 0, 2);
    window.slotInvokeMethodNotify("answerResult", answer);
    // The new exercise brings a new allowance but keeps the lesson's total, so its 9000 comes on
    // top of what the first one earned.
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), LessonGold::MaxPageGain + 9000);
}

TEST_F(InteractQuestionWidgetTest, PageErrorsBecomeEventsOfTheExercise)
{
    window.loadExercise(1, "c", "d", "q", "log-77", 0, 2);
    QSignalSpy events(&window, &InteractQuestionWidget::sigAddDot_Y);
    // Only the value 4 makes an event, for console messages and for resources alike; these calls
    // with 3 and 1 must pass silently.
    window.slotOnConsoleMessage(3, "a warning", "https://exercise.test/a.js", 5);
    window.slotOnResourceLoadComplete(1, "https://exercise.test/a.png", 20);
    window.slotOnResourceLoadComplete(3, "https://exercise.test/b.png", 0);
    EXPECT_TRUE(events.isEmpty());

    window.slotOnConsoleMessage(4, "x is not defined", "https://exercise.test/a.js?token=t1", 12);
    // The length is beyond 32 bits, so a narrowing to int anywhere on the way to the event would
    // change it.
    window.slotOnResourceLoadComplete(4, "https://exercise.test/big.mp3", 5000000000LL);
    // An ASSERT, because the lines below index both events and must not run when one is missing.
    ASSERT_EQ(events.size(), 2);
    const QJsonObject common{{"eventId", "interactiveFEJSOrResourceError"},
                             {"eventName", QString::fromUtf8("H5内部报错")},
                             {"eventLevel", "error"},
                             {"eventType", "interactiveTraceLog"},
                             {"messageId", "log-77"}};
    // The events keep the order of the calls. The expected source ends at a.js: the query with its
    // token has been cut off.
    const QJsonObject extras[] = {
        {{"message", "x is not defined"}, {"source", "https://exercise.test/a.js"}, {"line", 12}},
        {{"requestUrl", "https://exercise.test/big.mp3"}, {"length", 5000000000LL}},
    };
    for (int i = 0; i < 2; ++i) {
        QJsonObject expected = common;
        expected.insert("extraValue", extras[i]);
        EXPECT_EQ(events.at(i).at(0).toJsonObject(), expected);
    }
    EXPECT_EQ(events.at(1).at(0).toJsonObject().value("extraValue").toObject().value("length").toVariant().toLongLong(),
              5000000000LL);

    // A page that keeps failing: repeats go nowhere, the page's text is cut,
    // and the page has its share of events until the next question.
    events.clear();
    testsupport::LogCapture log;
    const QString text(100000, QLatin1Char('t'));
    // The first call repeats an error already reported above, the second changes the end of its
    // text and its line number each round, and the third changes only the query of its address.
    for (int i = 0; i < 1000; ++i) {
        window.slotOnConsoleMessage(4, "x is not defined", "https://exercise.test/a.js?token=t1", 12);
        window.slotOnConsoleMessage(4, text + QString::number(i), "https://exercise.test/a.js?sig=s1&auth=a1#frag", i);
        window.slotOnResourceLoadComplete(4, "https://exercise.test/c.png?access_token=t" + QString::number(i), 0);
    }
    // The two events above had their share of the page already.
    EXPECT_EQ(events.size(), PageErrorEvents::MaxPerPage - 2);
    for (const QList<QVariant> &event : events) {
        const QJsonObject extra = event.at(0).toJsonObject().value("extraValue").toObject();
        // Console and resource events carry different keys, and a missing key reads as an empty
        // string, so one loop can check both kinds.
        EXPECT_LE(extra.value("message").toString().size(), PageErrorEvents::MaxTextChars);
        EXPECT_FALSE(extra.value("source").toString().contains('?'));
        EXPECT_FALSE(extra.value("source").toString().contains('#'));
        EXPECT_FALSE(extra.value("requestUrl").toString().contains('?'));
    }
    // The log is bounded like the events: 3000 calls may leave only a few lines more than the
    // page's share.
    EXPECT_LE(log.lines().size(), PageErrorEvents::MaxPerPage + 5);
    // "t1" is the token of the first call, but it also arises in the query of the third and where
    // the long text ends in 1. So neither a query nor the tail of an overlong message may reach
    // the log.
    EXPECT_FALSE(log.text().contains("t1"));
    window.loadExercise(1, "c", "d", "q", "log-78", 0, 2);
    // The same error as at the start counts as new again, since loading an exercise resets both
    // the memory of repeats and the share. The spy was not cleared, hence one more than before.
    window.slotOnConsoleMessage(4, "x is not defined", "https://exercise.test/a.js", 12);
    EXPECT_EQ(events.size(), PageErrorEvents::MaxPerPage - 1);
}

TEST_F(InteractQuestionWidgetTest, OwnerCallsSignalOnlyUnderTheirExactNames)
{
    window.loadExercise(1, "c", "d", "q", "log-1", 0, 2);
    // The window must be visible first, or the later checks that closing hides it would prove
    // nothing.
    window.show();
    QSignalSpy loaded(&window, &InteractQuestionWidget::signalH5LoadFinished);
    QSignalSpy reloads(&window, &InteractQuestionWidget::signalReload);
    QSignalSpy completed(&window, &InteractQuestionWidget::signalCompleteAnswer);
    // Most of these differ from a real call only in upper and lower case, so a comparison that
    // ignores case would fail here.
    for (const char *other : {"closeloading", "CloseLoading", "reloadexercise", "answerresult", "AnswerResult",
                              "closeexercise", "isready", "recordclick", ""})
        window.slotInvokeMethodNotify(other, {QString("{\"success\":true}")});
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(reloads.isEmpty());
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_FALSE(window.isAnswered());
    EXPECT_TRUE(window.isVisible());

    window.slotInvokeMethodNotify("closeLoading", {});
    window.slotInvokeMethodNotify("reloadExercise", {});
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(reloads.size(), 1);
    window.slotInvokeMethodNotify("closeExercise", {});
    EXPECT_FALSE(window.isVisible());

    // Without a view: closing and reloading touch no page.
    window.show();
    // With a null browser manager there is no view, so both calls have to cope with a null one;
    // closeWeb still hides the window.
    window.reload();
    window.closeWeb();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.view(), nullptr);

    // The exercise is taken back: what its page still sends counts no more,
    // until the next exercise is asked for.
    window.slotInvokeMethodNotify("closeLoading", {});
    window.slotInvokeMethodNotify("answerResult", {QString("{\"success\":true}")});
    // Still the one signal from before closeWeb; the late closeLoading added none.
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_TRUE(completed.isEmpty());
    window.loadExercise(1, "c", "d", "q2", "log-2", 0, 2);
    window.slotInvokeMethodNotify("closeLoading", {});
    // Loading alone makes the page count again; the window is still hidden at this point.
    EXPECT_EQ(loaded.size(), 2);
}
