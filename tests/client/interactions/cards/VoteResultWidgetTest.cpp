// The vote statistics card against the local school server: labels and bars
// by the answers, the share of each option, when it shows and when it closes.
#include "interactions/VoteResultWidget.h"

#include "CardsTestSupport.h"
#include "interactions/DrawHistogram.h"
#include "interactions/HistogramWidget.h"
#include "QtTestHelpers.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <optional>

using cardstest::CardsServer;
using testsupport::waitUntil;

namespace {

// Without a leading slash for the server helper; the tests that call the card's slots directly add
// the "/".
const QString kVotePath = QStringLiteral("tav/learning/studentWin/user/live/interact/vote/stat");

// Pairs names and votes by position. The loop runs over the names, so votes must be at least as
// long; surplus votes are ignored.
QJsonArray options(const QStringList &names, const QList<int> &votes)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"option", names.at(i)}, {"voteCount", votes.at(i)}});
    return list;
}

// Builds a successful reply. An empty mine stands for a student who did not answer, an empty
// correct for a vote without a right answer.
QJsonObject statistics(const QString &mine, const QString &correct, int total, const QJsonArray &list)
{
    return {
        {"success", true},
        {"data",
         QJsonObject{{"myChoice", mine}, {"correctChoice", correct}, {"totalVoteCount", total}, {"options", list}}}};
}

// The bars of the card and, as a text, the row's order of bars (H) and
// stretches (S).
QList<HistogramWidget *> bars(VoteResultWidget &card, QString *shape = nullptr)
{
    QList<HistogramWidget *> found;
    QHBoxLayout *row = card.barLayout();
    // Goes through the row in layout order, so the list and the text both read in the order of the
    // row.
    for (int i = 0; i < row->count(); ++i) {
        // A stretch has no widget, and qobject_cast of a null pointer is null, so stretches fall
        // through to the branch below. Widgets of other types are left out of both results.
        if (auto *bar = qobject_cast<HistogramWidget *>(row->itemAt(i)->widget())) {
            found.append(bar);
            if (shape)
                shape->append('H');
        } else if (shape && row->itemAt(i)->spacerItem()) {
            shape->append('S');
        }
    }
    return found;
}

// Every call of request() makes a new card and waits for the reply, so most tests look at a card
// that has already dealt with its statistics. The deletion test builds its card itself, because it
// must act before the reply is in.
class VoteResultWidgetTest : public cardstest::CardTest
{
protected:
    // Deletes the card while room and the server's operator, which it was given, still exist.
    void TearDown() override
    {
        card.reset();
        CardTest::TearDown();
    }

    // Asks for the statistics as the classroom does; waits for the reply.
    VoteResultWidget &request(const QJsonObject &reply)
    {
        // Also clears the bodies posted earlier, which is why a test that makes several requests
        // finds a single body afterwards.
        server().reset();
        server().reply(kVotePath, reply);
        // Deletes the card of the previous call, so a reference returned earlier must not be used
        // again.
        card = std::make_unique<VoteResultWidget>(&room);
        card->setHttpOperator(server().httpOperator());
        card->setFixedSize(room.size());
        card->setMyChoiceVisible(true);
        // Hidden before the request, so a card that is visible afterwards was shown by the reply.
        card->hide();
        // Connected before the request is sent, so that the reply cannot be missed.
        QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        card->getVoteResult("9911");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(testsupport::waitForSignal(replies, 10000));
        return *card;
    }

    std::unique_ptr<VoteResultWidget> card;
};

} // namespace

// The right option's bar is green, the student's wrong choice red, the others orange. In a pure
// vote there is nothing to be right or wrong about, so even the student's own bar stays orange.
TEST_F(VoteResultWidgetTest, AnswersColourTheLabelsAndTheBars)
{
    const struct
    {
        const char *name;
        const char *mine;
        const char *correct;
        const char *myLabel;
        // Null also selects the other branch of the checks: the value label must then be hidden,
        // as the text "我未选择" says it all.
        const char *myColour; // colour of the student's answer, nullptr: none shown
        bool correctShown;
        QStringList barColours; // A, B, C
    } cases[] = {
        {"right", "B", "B", "我的答案：", "#1ED278", true, {"#FB8940", "#1ED278", "#FB8940"}},
        {"wrong", "A", "B", "我的答案：", "#FF8282", true, {"#FF8282", "#1ED278", "#FB8940"}},
        {"no answer", "", "C", "我未选择", nullptr, true, {"#FB8940", "#FB8940", "#1ED278"}},
        {"pure vote", "A", "", "我的答案：", "#FB8940", false, {"#FB8940", "#FB8940", "#FB8940"}},
    };
    for (const auto &c : cases) {
        // One vote for each option out of three makes every share 1 * 100 / 3, cut down to 33, so
        // the rows differ only in answers and colours.
        VoteResultWidget &shown = request(statistics(c.mine, c.correct, 3, options({"A", "B", "C"}, {1, 1, 1})));
        ASSERT_TRUE(shown.isVisible()) << c.name;
        EXPECT_EQ(shown.myChoiceLabel()->text(), QString(c.myLabel)) << c.name;
        EXPECT_TRUE(shown.myChoiceLabel()->isVisible()) << c.name;
        if (c.myColour) {
            EXPECT_EQ(shown.myChoiceValue()->text(), QString(c.mine)) << c.name;
            // Searches for a part of the style sheet, spelled without a space after the colon; the
            // rest of the sheet is left open.
            EXPECT_TRUE(shown.myChoiceValue()->styleSheet().contains(QString("color:%1").arg(c.myColour))) << c.name;
        } else {
            EXPECT_FALSE(shown.myChoiceValue()->isVisible()) << c.name;
        }
        EXPECT_EQ(shown.correctChoiceLabel()->isVisible(), c.correctShown) << c.name;
        if (c.correctShown) {
            EXPECT_EQ(shown.correctChoiceLabel()->text(), QString("正确答案："));
            EXPECT_EQ(shown.correctChoiceValue()->text(), QString(c.correct));
            EXPECT_TRUE(shown.correctChoiceValue()->styleSheet().contains("color:#1ED278"));
        }
        const QList<HistogramWidget *> found = bars(shown);
        // Asserted, because the loop below reads three bars by index.
        ASSERT_EQ(found.size(), 3) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(found.at(i)->bar()->fillColor(), QColor(c.barColours.at(i))) << c.name << " bar " << i;
            // Shares are cut down and not adjusted to fill up: three times 33% makes 99.
            EXPECT_EQ(found.at(i)->percentLabel()->text(), QString("33%")) << c.name;
            EXPECT_EQ(found.at(i)->bar()->percent(), 33);
            EXPECT_EQ(found.at(i)->height(), 175);
        }
        EXPECT_EQ(found.at(0)->optionLabel()->text(), QString("A"));
    }
}

// The counts are read within their range before the share is worked out:
// every vote count against every total, each bar's share as the model says
// (a whole number of votes from 0 up to the total, else none), and no card
// without a usable total.
TEST_F(VoteResultWidgetTest, EachBarsShareIsReadWithinTheRangeOfTheCounts)
{
    // The first five, text "10" included, are usable totals. 2147483648 is one past the int range,
    // and it, the negative one, 1e300 and 2.5 must all keep the card hidden.
    const QJsonValue totals[] = {1, 3, 7, 2147483647.0, QStringLiteral("10"), 2147483648.0, -4, 1e300, 2.5};
    const QJsonValue votes[] = {0, 1, 2, 3, 5, 2147483647.0, 2147483648.0, -1, 1e300, 1.5, QStringLiteral("2")};
    // The test's own model of a valid count. Text is converted to a number, and a value that is
    // neither text nor number becomes -1 and is refused. The range is checked before the
    // conversion to qint64, since converting a double such as 1e300 would be undefined.
    const auto whole = [](const QJsonValue &v, double max) -> std::optional<qint64> {
        const double d = v.isString() ? v.toString().toDouble() : v.toDouble(-1);
        if (d < 0 || d > max || d != std::floor(d))
            return std::nullopt;
        return qint64(d);
    };
    for (const QJsonValue &total : totals) {
        QJsonArray list;
        // The option names are the positions "0", "1" and so on, so bar i belongs to votes[i] and
        // the student's choice "0" is the first bar.
        for (const QJsonValue &count : votes)
            list.append(QJsonObject{{"option", QString::number(list.size())}, {"voteCount", count}});
        VoteResultWidget &shown = request(
            {{"success", true},
             {"data",
              QJsonObject{{"myChoice", "0"}, {"correctChoice", ""}, {"totalVoteCount", total}, {"options", list}}}});
        const std::optional<qint64> sum = whole(total, 2147483647.0);
        const QString name = total.toVariant().toString();
        // A total of none or below 1 allows no shares. The card must stay hidden, and there are no
        // bars to compare.
        if (!sum || *sum < 1) {
            EXPECT_FALSE(shown.isVisible()) << name.toStdString();
            continue;
        }
        const QList<HistogramWidget *> found = bars(shown);
        // An unusable vote count still gets its bar, with a share of 0, so bars and counts keep
        // the same positions.
        ASSERT_EQ(found.size(), list.size()) << name.toStdString();
        for (int i = 0; i < list.size(); ++i) {
            // The total is the upper limit here: with a total of 3, a count of 5 is refused and
            // gives 0, while 2 gives 200 / 3, cut down to 66.
            const std::optional<qint64> mine = whole(votes[i], double(*sum));
            // The product is worked out in 64 bits. 2147483647 votes of as many give 214748364700
            // before the division, far beyond an int, and the share is 100.
            EXPECT_EQ(found.at(i)->bar()->percent(), mine ? int(*mine * 100 / *sum) : 0)
                << name.toStdString() << " votes " << votes[i].toVariant().toString().toStdString();
        }
    }
}

// Compares the whole sequence of the row. Two bars have stretches at both ends as well as between
// them; four bars have them only in between.
TEST_F(VoteResultWidgetTest, StretchesSurroundTheBarsByTheirNumber)
{
    const struct
    {
        QStringList names;
        const char *shape;
    } cases[] = {
        {{"A", "B"}, "SHSHS"},
        {{"A", "B", "C", "D"}, "HSHSHSH"},
        {{"A", "B", "C", "D", "E"}, "SHSHSHSHHS"},
    };
    for (const auto &c : cases) {
        // The votes are 1, 2, 3 and so on. Five options make 15, which stays within the total of
        // 20 used below.
        QList<int> votes;
        for (int i = 0; i < c.names.size(); ++i)
            votes << i + 1;
        QString shape;
        // Called for the shape alone; the returned list of bars is not needed.
        bars(request(statistics("A", "B", 20, options(c.names, votes))), &shape);
        EXPECT_EQ(shape, QString(c.shape)) << c.names.join(',').toStdString();
    }
}

// Each row delivers its reply twice, once through the server and once directly to the slot, and
// then reports a failure. Visibility and close timer must agree throughout.
TEST_F(VoteResultWidgetTest, ItShowsOnlyWithVotesAndClosesTenSecondsLater)
{
    const struct
    {
        const char *name;
        QJsonObject reply;
        bool shown;
        const char *kickOff;
    } cases[] = {
        {"no votes", statistics("A", "B", 0, options({"A", "B"}, {0, 0})), false, nullptr},
        {"success as text", QJsonObject{{"success", "true"}, {"data", statistics("A", "B", 2, {}).value("data")}},
         false, nullptr},
        {"kicked off", QJsonObject{{"success", false}, {"errorCode", "1003"}}, false, "1003"},
        {"votes", statistics("A", "B", 2, options({"A", "B"}, {2, 0})), true, nullptr},
    };
    for (const auto &c : cases) {
        server().reset();
        QSignalSpy *kicks = nullptr;
        VoteResultWidget &shown = request(c.reply);
        kicks = new QSignalSpy(&shown, &VoteResultWidget::signalUserKickOff);
        // The spy is made after the reply: replay the reply to count.
        shown.slotAnswered(0, "/" + kVotePath, c.reply);
        EXPECT_EQ(shown.isVisible(), c.shown) << c.name;
        // Exactly one signal for a kick-off, that of the replay, because the first delivery came
        // before the spy.
        EXPECT_EQ(kicks->size(), c.kickOff ? 1 : 0) << c.name;
        delete kicks;
        // The close timer runs just when the card is visible; a hidden card must not have one
        // waiting.
        EXPECT_EQ(shown.closeTimer()->isActive(), c.shown) << c.name;
        // Its failures restart the closing only while it is shown.
        shown.slotFailed(0, "/" + kVotePath, KWORequestsUnderWay::Failure::TimedOut, 0);
        EXPECT_EQ(shown.closeTimer()->isActive(), c.shown) << c.name;
    }
    // The last card shows: 10000 ms, then hidden; by its button at once.
    EXPECT_EQ(card->closeTimer()->interval(), 10000);
    // Read from the last row's request. The direct slot calls post nothing, and request() has
    // cleared the earlier bodies.
    const QJsonArray posted = server().bodies(kVotePath);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.at(0).toObject(),
              QJsonObject({{"ryId", "ryId-v"}, {"qvzStudentId", "qvzStudentId-v"}, {"pushLogId", "9911"}}));
    // Shortened after the 10000 ms were checked, so that the timer's hiding can be seen at once.
    card->closeTimer()->setInterval(1);
    card->closeTimer()->start();
    EXPECT_TRUE(waitUntil([this] { return !card->isVisible(); }));
    // Needs a new card, as the timer has just hidden the last one.
    request(statistics("A", "B", 2, options({"A", "B"}, {2, 0})));
    ASSERT_TRUE(card->isVisible());
    // click() runs its slots before it returns, so the next line can check without waiting.
    card->closeButton()->click();
    EXPECT_FALSE(card->isVisible());
}

// The names contain tags, which must appear as typed in the labels of the card.
TEST_F(VoteResultWidgetTest, OnlyTheFirstStatisticsAreShownAndAsPlainText)
{
    VoteResultWidget &shown = request(
        statistics("<b>A</b>", "<i>B</i>", 3, options({"<u>A</u>", "<i>B</i>", "C"}, {1, 1, 1})));
    ASSERT_TRUE(shown.isVisible());
    EXPECT_TRUE(testsupport::labelsShowingMarkup(&shown).isEmpty())
        << testsupport::labelsShowingMarkup(&shown).join(" | ").toStdString();
    // The right answer is matched with the option by its raw text, tags included: "<i>B</i>" is
    // the second option, so the second bar is green.
    EXPECT_EQ(bars(shown).at(1)->bar()->fillColor(), QColor("#1ED278"));
    // A second reply is no longer delivered.
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // Asks again on the same card, unlike request(), which would build a new one. The reply
    // reaches the operator, but had its bars been added, the row would hold more than three.
    shown.getVoteResult("9911");
    ASSERT_TRUE(testsupport::waitForSignal(replies, 10000));
    EXPECT_EQ(bars(shown).size(), 3);
}

// The card is deleted right after it asks, and the spy on the operator confirms that the reply
// still came in without it.
TEST_F(VoteResultWidgetTest, DeletingTheCardWhileItsRequestIsUnderWayEndsCleanly)
{
    server().reply(kVotePath, statistics("A", "B", 2, options({"A", "B"}, {1, 1})));
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    card = std::make_unique<VoteResultWidget>(&room);
    card->setHttpOperator(server().httpOperator());
    card->getVoteResult("1");
    card.reset();
    ASSERT_TRUE(testsupport::waitForSignal(replies, 10000));
    // Looks through all descendants of room, so a card left behind at any level would be found.
    EXPECT_EQ(room.findChildren<VoteResultWidget *>().size(), 0);
}

// The first colour is the empty part, the third the fill, which rises from the bottom: at 50
// percent the upper sample is blue and the lower one red, while 0 and 100 give one colour
// throughout.
TEST(DrawHistogramTest, FullAndEmptyBarsDrawOneColourEach)
{
    const struct
    {
        int percent;
        QColor top;
        QColor bottom;
    } cases[] = {{100, Qt::red, Qt::red}, {0, Qt::blue, Qt::blue}, {50, Qt::blue, Qt::red}};
    for (const auto &c : cases) {
        DrawHistogram bar;
        bar.setColors(Qt::blue, 0, Qt::red, 0);
        bar.setPercent(c.percent);
        // Fixes where the samples lie: x = 8 is the middle of the 16 pixels, and rows 2 and 97 are
        // near the two ends of the 100.
        bar.resize(16, 100);
        // Drawn by an explicit call once colours, percentage and size are set, as the picture
        // depends on all three.
        bar.updatePixmap();
        const QImage image = bar.pixmap().toImage();
        EXPECT_EQ(image.pixelColor(8, 2), c.top) << c.percent;
        EXPECT_EQ(image.pixelColor(8, 97), c.bottom) << c.percent;
    }
    HistogramWidget histogram;
    // Each of these three calls has a value out of bounds: a share above 100, an invalid colour, a
    // negative number. The whole call must be dropped, so the valid red beside a bad value is not
    // taken either.
    histogram.setPercent(101);
    histogram.setColors(QColor(), 6, Qt::red, 6);
    histogram.setColors(Qt::blue, -1, Qt::red, 6);
    EXPECT_EQ(histogram.percentLabel()->text(), QString());
    EXPECT_EQ(histogram.bar()->fillColor(), QColor("#FFFFFF")) << "invalid colours were kept";
}
