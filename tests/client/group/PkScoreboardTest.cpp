// The team competition's scoreboard and start banner, driven as the stand
// room drives them: the group result, judged answers of the running
// exercise, and each exercise's result.
#include "PkTestSupport.h"

#include "group/AEmblemAnimalWidget.h"
#include "group/APkStartWidget.h"
#include "group/APkingWidget.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AProgressBar.h>
#include "widgets/APngAnimationLabel.h"
#include <trellis/AnimationNum.h>
#include <LogCapture.h>
#include <QtTestHelpers.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

// These tests feed the board the maps it gets in the room and watch its bars, marks, queues and
// sounds. setPkData fills names and scores at once and the bars a moment later; addScore queues a
// mark and moves the bar when that mark has run; updateScore shows an exercise's result. Answers
// count only when their logId matches the application property exciseLogId, which the fixture sets
// to 9001. event() builds an answer for either team, with groupType 1 for the own side and 2 for
// the opponent.
QVariantMap event(const QVariant &logId, int groupType, int total, int judge)
{
    return {{"logId", logId}, {"groupType", groupType}, {"total", total}, {"judge", judge}};
}

// A judged answer of the running exercise for the own team.
QVariantMap points(const QVariant &judge, const QVariant &total)
{
    // Judge and total are QVariants so that fractions, words and huge numbers can be passed, which
    // the int parameters of event() could not carry.
    return {{"logId", "9001"}, {"groupType", 1}, {"total", total}, {"judge", judge}};
}

// totalResult feeds the score labels, 3 to 2, while currentResult feeds the bars: range 6, values
// 2 and 4. One group name contains markup to show that it is displayed as plain text.
const char kGroupResult[] = R"({
  "groupPk": {"groupName": "熊猫队", "groupIconName": "panda", "pkGroupName": "<b>狐</b>", "pkGroupIconName": "fox"},
  "pkData": {"status": 1, "totalResult": {"groupScore": 3, "pkGroupScore": 2},
             "currentResult": {"total": 6, "win": 2, "pkWin": 4}}})";

// Gives each test a fresh, shown board and a running exercise. The exercise id is an application
// property, so TearDown clears it for the tests that follow.
class PkScoreboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pktest::useClientPictureFolder();
        qApp->setProperty("exciseLogId", QStringLiteral("9001"));
        // Made after the picture folder and the animated-picture plug-in.
        owner = std::make_unique<APkingWidget>();
        owner->resize(700, 120);
        owner->show();
    }
    void TearDown() override { qApp->setProperty("exciseLogId", QVariant()); }

    // The centre of w in the board's coordinates.
    QPoint centre(QWidget *w) { return w->mapTo(owner.get(), w->rect().center()); }

    std::unique_ptr<APkingWidget> owner;
    APkingWidget &board() { return *owner; }
};

TEST_F(PkScoreboardTest, QuickAnswersRunOneMarkAfterAnotherWithOneSound)
{
    pktest::EffectRecorder recorder;
    QList<int> barAtEachMark;
    // Directly connected slots run in the order of their connection. The board moves the bar
    // before this lambda reads it, so the first entry is 1 and not 0.
    QObject::connect(board().ownCorrectMark(), &APngAnimationLabel::movieFinished, owner.get(),
                     [&] { barAtEachMark << board().ownBar()->value(); });
    for (int i = 0; i < 3; ++i) {
        board().addScore(event(QStringLiteral("9001"), 1, 3, 1));
        QCoreApplication::processEvents();
    }
    // The queue holds the values the bar is to reach, not the single points: three answers of 1
    // give 1, 2, 3. The first entry stays in it while its mark is running.
    EXPECT_EQ(board().ownQueue(), QList<int>({1, 2, 3}));
    EXPECT_EQ(board().ownBar()->value(), 0) << "the bar moved before its mark";
    ASSERT_TRUE(waitUntil([&] { return barAtEachMark.size() == 3; }, 10000));
    EXPECT_EQ(barAtEachMark, QList<int>({1, 2, 3}));
    EXPECT_TRUE(board().ownQueue().isEmpty());
    // Marks that follow each other without a gap share the sound of the first.
    EXPECT_EQ(recorder.effects, QStringList({"correctAddOne.wav"}));
    EXPECT_EQ(board().opponentBar()->value(), 0);

    // The other side has its own queue, mark and sound.
    board().addScore(event(9001, 2, 3, 2));
    ASSERT_TRUE(waitUntil([&] { return board().opponentBar()->value() == 2; }, 5000));
    EXPECT_EQ(recorder.effects, QStringList({"correctAddOne.wav", "correctAddOne.wav"}));
}

// One board holds it all: the names, scores and bars lie inside it, the VS
// on the line between the halves with each score in its own half; a "+1"
// shows over its bar, inside the board, only while it runs, and a new
// exercise leaves none.
TEST_F(PkScoreboardTest, OneBoardHoldsBothHalvesAndTheMarksShowOnlyWhileTheyRun)
{
    board().setPkData(testsupport::jsonObject(kGroupResult).toVariantMap());
    // The layout has to hold at a narrow and at a wide board.
    for (const int width : {480, 700}) {
        SCOPED_TRACE(width);
        owner->resize(width, owner->height());
        // Lets the layout settle after the resize before any position is read.
        QApplication::processEvents();
        const QRect plate = owner->rect();
        // Maps a widget's corner into the board's coordinates, because pos() would count from its
        // direct parent, which may lie deeper.
        const auto place = [&](QWidget *w) { return QRect(w->mapTo(owner.get(), QPoint(0, 0)), w->size()); };
        for (QWidget *w : std::initializer_list<QWidget *>{
                 board().ownName(), board().opponentName(), board().ownScore(), board().opponentScore(),
                 board().ownBar(), board().opponentBar(), board().ownEmblem(), board().opponentEmblem()})
            EXPECT_TRUE(plate.contains(place(w))) << w->metaObject()->className();
        const int middle = plate.center().x();
        // One pixel of tolerance, since the centre of an even width falls between two pixels and
        // is rounded.
        EXPECT_LE(qAbs(place(board().vsBadge()).center().x() - middle), 1);
        EXPECT_LT(place(board().ownScore()).right(), middle);
        EXPECT_GT(place(board().opponentScore()).left(), middle);
    }

    // The group result's bars follow a moment later: the answer's mark runs
    // from there.
    ASSERT_TRUE(waitUntil([&] { return board().ownBar()->value() == 2; }, 5000));
    EXPECT_TRUE(board().ownCorrectMark()->isHidden());
    board().addScore(event(QStringLiteral("9001"), 1, 3, 1));
    EXPECT_TRUE(board().ownCorrectMark()->isVisible());
    EXPECT_TRUE(owner->rect().contains(board().ownCorrectMark()->geometry()));
    ASSERT_TRUE(waitUntil([&] { return board().ownBar()->value() == 3; }, 5000));
    EXPECT_TRUE(board().ownCorrectMark()->isHidden()) << "the mark stays after its run";

    board().addScore(event(QStringLiteral("9001"), 2, 3, 1));
    EXPECT_TRUE(board().opponentCorrectMark()->isVisible());
    // The reset comes while the opponent's mark is running and has to stop the movie as well as
    // hide the label.
    board().resetScore();
    EXPECT_TRUE(board().opponentCorrectMark()->isHidden());
    EXPECT_NE(board().opponentCorrectMark()->state(), QMovie::Running);
}

TEST_F(PkScoreboardTest, EventsThatChangeNothing)
{
    // An answer with a foreign or unusable id is dropped with a log line, the other cases without
    // one; logsNotSame tells the two kinds apart.
    struct Case
    {
        const char *what;
        QVariantMap event;
        bool logsNotSame;
    };
    const Case cases[] = {
        {"another exercise", event(QStringLiteral("9002"), 1, 3, 1), true},
        {"no log id", event(QVariant(), 1, 3, 1), true},
        {"judge 0", event(QStringLiteral("9001"), 1, 1, 0), false},
        {"negative judge", event(QStringLiteral("9001"), 2, 1, -1), false},
        {"unknown team", event(QStringLiteral("9001"), 3, 1, 1), false},
        // Points outside what a bar can show, or no whole number: dropped
        // before any sum.
        {"judge at the top of int", points(2147483647.0, 1), false},
        {"judge beyond 64 bits", points(1e300, 1), false},
        {"fractional judge", points(1.5, 1), false},
        {"judge as a word", points(QStringLiteral("one"), 1), false},
        {"total beyond 64 bits", points(1, 1e300), false},
        {"negative total", points(1, -4), false},
        {"log id beyond 64 bits", event(1e300, 1, 3, 1), true},
    };
    for (const Case &c : cases) {
        pktest::EffectRecorder recorder;
        testsupport::LogCapture log;
        // Puts the bars back to value 0 and range 1, so that a change made by one case cannot hide
        // in the next.
        board().resetScore();
        board().addScore(c.event);
        QCoreApplication::processEvents();
        EXPECT_EQ(board().ownBar()->value(), 0) << c.what;
        EXPECT_EQ(board().opponentBar()->value(), 0) << c.what;
        // A rejected answer must not widen the range either: the total of 3 for another exercise
        // leaves it at 1. The row with judge 0 uses total 1 because an answer without points still
        // has its total counted.
        EXPECT_EQ(board().ownBar()->maximum(), 1) << c.what;
        EXPECT_TRUE(board().ownQueue().isEmpty() && board().opponentQueue().isEmpty()) << c.what;
        EXPECT_NE(board().ownCorrectMark()->state(), QMovie::Running) << c.what;
        EXPECT_TRUE(recorder.effects.isEmpty()) << c.what;
        EXPECT_EQ(log.has(QStringLiteral("logId not same")), c.logsNotSame) << c.what;
    }
    testsupport::LogCapture log;
    board().addScore(event(QStringLiteral("9002"), 1, 3, 1));
    EXPECT_TRUE(log.has(QStringLiteral("nCurrentLogId:9001 nLogId:9002 logId not same"))) << log.text().toStdString();
}

TEST_F(PkScoreboardTest, ALargerTotalWidensTheRangeAndASmallerNeverNarrowsIt)
{
    // A 64-bit exercise id arriving as a JSON number matches its text.
    qApp->setProperty("exciseLogId", QStringLiteral("1234567890123"));
    board().resetScore();
    // No points are given, yet the total counts: the range grows from 1 to 10 and the value stays
    // 0.
    board().addScore(event(1234567890123.0, 1, 10, 0));
    EXPECT_EQ(board().ownBar()->maximum(), 10);
    EXPECT_EQ(board().ownBar()->value(), 0);
    // A total of 4 is below the present range, so 10 remains.
    board().addScore(event(QStringLiteral("1234567890123"), 1, 4, 0));
    EXPECT_EQ(board().ownBar()->maximum(), 10);
    // The points still count with the smaller total, and the bar goes to 3 out of 10.
    board().addScore(event(QStringLiteral("1234567890123"), 1, 4, 3));
    EXPECT_EQ(board().ownBar()->maximum(), 10);
    ASSERT_TRUE(waitUntil([&] { return board().ownBar()->value() == 3; }, 5000));
}

TEST_F(PkScoreboardTest, TheGroupResultFillsBothStripsAndTheBarsFollowLater)
{
    APkStartWidget banner;
    const QVariantMap data = testsupport::jsonObject(kGroupResult).toVariantMap();
    banner.setPkData(data);
    // Banner and board get the same map, so both have to show the same names and scores.
    board().setPkData(data);
    EXPECT_EQ(banner.ownName()->text(), QStringLiteral("熊猫队"));
    EXPECT_EQ(banner.opponentName()->text(), QStringLiteral("<b>狐</b>"));
    EXPECT_EQ(banner.ownScore()->text(), QStringLiteral("3"));
    EXPECT_EQ(banner.opponentScore()->text(), QStringLiteral("2"));
    EXPECT_EQ(board().ownName()->text(), QStringLiteral("熊猫队"));
    EXPECT_EQ(board().ownScore()->text(), QStringLiteral("3"));
    EXPECT_EQ(board().opponentScore()->text(), QStringLiteral("2"));
    EXPECT_EQ(board().ownEmblem()->animal()->imagePath(),
              QStringLiteral("imageDir:/groupRoom/pk/animal/panda_small.png"));
    EXPECT_EQ(board().opponentEmblem()->animal()->imagePath(),
              QStringLiteral("imageDir:/groupRoom/pk/animal/fox_small.png"));
    // The range is set at once, while the value stays at 0 until the later step.
    EXPECT_EQ(board().ownBar()->maximum(), 6);
    EXPECT_EQ(board().ownBar()->value(), 0);
    ASSERT_TRUE(waitUntil([&] { return board().ownBar()->value() == 2; }, 3000));
    // Read without a wait of its own: both bars are moved in the same step, so once the own bar
    // shows 2 the other already shows 4.
    EXPECT_EQ(board().opponentBar()->value(), 4);
    EXPECT_TRUE(testsupport::labelsShowingMarkup(owner.get()).isEmpty());
    EXPECT_TRUE(testsupport::labelsShowingMarkup(&banner).isEmpty());

    // Without a total the range stays; the values still follow.
    QVariantMap later = data;
    // Replaces pkData as a whole, so this reply has no totalResult either. A total of 0 counts as
    // no total and leaves the range at 6, while the own value goes from 2 down to 1.
    later["pkData"] =
        testsupport::jsonObject(R"({"currentResult": {"total": 0, "win": 1, "pkWin": 0}})").toVariantMap();
    board().setPkData(later);
    ASSERT_TRUE(waitUntil([&] { return board().ownBar()->value() == 1; }, 3000));
    EXPECT_EQ(board().ownBar()->maximum(), 6);

    banner.updateScore({{"groupScore", 4}, {"pkGroupScore", 2}, {"status", 1}});
    EXPECT_EQ(banner.ownScore()->text(), QStringLiteral("4"));
}

TEST_F(PkScoreboardTest, TheWinnersEmblemGetsTheVictory)
{
    // Status 1 is a win for the own team, status 2 a win for the opponent. Both run on the same
    // board, so the second round also shows that the first left nothing in its way.
    for (int status : {1, 2}) {
        QSignalSpy finished(&board(), &APkingWidget::singlePkFinished);
        board().updateScore({{"groupScore", 5}, {"pkGroupScore", 7}, {"status", status}});
        EXPECT_EQ(board().singlePkStatus(), status);
        // The board has two animation labels, and either may carry the victory picture. The test
        // therefore tells them apart by the movie's file name and not by the accessor.
        APngAnimationLabel *victory = board().victoryAnimation()->movie()->fileName().endsWith("victory.png")
                                          ? board().victoryAnimation()
                                          : board().comeOnAnimation();
        APngAnimationLabel *comeOn = victory == board().victoryAnimation() ? board().comeOnAnimation()
                                                                           : board().victoryAnimation();
        EXPECT_TRUE(comeOn->movie()->fileName().endsWith("come_on.png"));
        AEmblemAnimalWidget *winner = status == 1 ? board().ownEmblem() : board().opponentEmblem();
        AEmblemAnimalWidget *loser = status == 1 ? board().opponentEmblem() : board().ownEmblem();
        // geometry() counts from the label's parent and centre() from the board, so the two
        // compare only while the label is a direct child of the board. Two pixels allow for
        // rounding in both directions.
        EXPECT_LE((victory->geometry().center() - centre(winner)).manhattanLength(), 2) << status;
        EXPECT_LE((comeOn->geometry().center() - centre(loser)).manhattanLength(), 2) << status;
        EXPECT_TRUE(victory->isVisible());
        QLabel *pill = status == 1 ? board().ownScore() : board().opponentScore();
        // The winner's number is hidden by a transparent colour while the victory plays. The size
        // of the label does not depend on this, and the text is checked only once its colour is
        // back.
        EXPECT_TRUE(pill->styleSheet().contains("color: transparent;"));
        ASSERT_TRUE(testsupport::waitForSignal(finished, 5000)) << status;
        EXPECT_FALSE(victory->isVisible());
        // The number comes back on its own schedule, so it is waited for separately after the
        // finished signal.
        ASSERT_TRUE(waitUntil([&] { return !pill->styleSheet().contains("transparent"); }, 5000));
        EXPECT_EQ(pill->text(), status == 1 ? QStringLiteral("5") : QStringLiteral("7"));
    }
}

TEST_F(PkScoreboardTest, ADrawShowsBothBadgesAndEndsWithTheOwnBadge)
{
    QSignalSpy finished(&board(), &APkingWidget::singlePkFinished);
    // Status 3 is a draw: both emblems show their badge and no victory animation runs.
    board().updateScore({{"groupScore", 5}, {"pkGroupScore", 5}, {"status", 3}});
    EXPECT_TRUE(board().ownEmblem()->drawBadge()->isVisible());
    EXPECT_TRUE(board().opponentEmblem()->drawBadge()->isVisible());
    EXPECT_FALSE(board().victoryAnimation()->movie()->state() == QMovie::Running);
    ASSERT_TRUE(testsupport::waitForSignal(finished, 6000));
    // Two badges run, but the end of the exercise is reported once only.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(board().ownScore()->text(), QStringLiteral("5"));
    EXPECT_EQ(board().opponentScore()->text(), QStringLiteral("5"));

    // Another status changes nothing.
    board().updateScore({{"groupScore", 9}, {"pkGroupScore", 9}, {"status", 4}});
    // wait() returns false when no further signal arrives within 300 ms. An unknown status is
    // ignored together with its scores, so 5 stays and 9 never appears.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(board().ownScore()->text(), QStringLiteral("5"));
}

} // namespace
