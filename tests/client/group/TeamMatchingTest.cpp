// The team matching sequence as the group forming window shows it: its
// three signals in order with the three effects at their steps, the
// opponent card's states, and the whole sequence again on a second show.
#include "PkTestSupport.h"

#include "group/AOrganizeTeamWidget.h"
#include "group/ATeamNameWidget.h"
#include "group/ATeamWidget.h"

#include <trellis/ABorderLabel.h>
#include "widgets/AColorLightWidget.h"
#include <QtTestHelpers.h>

#include <QLabel>
#include <QTimeLine>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// What one showing produced. Effects and signals share one list, so their order relative to each
// other can be compared and not just the order within each kind.
struct MatchingRun
{
    QStringList steps;
    QString opponentNameAtStart;
    bool questionDuringSearch = false;
};

class TeamMatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pktest::useClientPictureFolder();
        host.resize(1220, 768);
        matching = new AOrganizeTeamWidget(&host);
        matching->resize(host.size());
        // Hidden explicitly, because showing the host would otherwise show this child too and
        // start the sequence before a test is ready to record it.
        matching->hide();
        // Short pauses and light sweeps keep the run quick; the order stays.
        matching->setPauses(30, 30);
        for (AColorLightWidget *light : {matching->blueLight(), matching->redLight()})
            light->timeLine()->setDuration(40);
        host.show();
    }

    MatchingRun runOnce()
    {
        pktest::EffectRecorder recorder;
        MatchingRun run;
        // Owns the connections of one run. They end with it, so the second run does not call
        // handlers that refer to the recorder and result of the first.
        QObject context;
        QObject::connect(matching, &AOrganizeTeamWidget::sigPkStarted, &context, [&] {
            // The effects heard since the last handler go in before the signal's name and are then
            // cleared, so an effect stands ahead of the signal it came before and is counted once.
            run.steps << recorder.effects << "sigPkStarted";
            recorder.effects.clear();
            run.opponentNameAtStart = matching->opponentCard()->nameTag()->nameLabel()->text();
        });
        // Adds no name of its own to the list; it only moves the effects heard so far into it.
        QObject::connect(matching->opponentCard(), &ATeamWidget::sigAnimalAnimationFinished, &context, [&] {
            run.steps << recorder.effects;
            recorder.effects.clear();
        });
        QObject::connect(matching, &AOrganizeTeamWidget::sigPkFinished, &context, [&] {
            run.steps << recorder.effects << "sigPkFinished";
            recorder.effects.clear();
        });
        bool ended = false;
        QObject::connect(matching, &AOrganizeTeamWidget::sigPkAnimationFinished, &context, [&] {
            run.steps << recorder.effects << "sigPkAnimationFinished";
            ended = true;
        });
        matching->show();
        EXPECT_TRUE(waitUntil(
            [&] {
                // The question mark is gone again by the end, so it is sampled on each poll and
                // one sighting is remembered.
                run.questionDuringSearch |= matching->opponentCard()->questionMark()->isVisible();
                return ended;
            },
            20000));
        // Returned after a timeout as well; the list then lacks its last entry and the comparison
        // in the test fails too.
        return run;
    }

    QWidget host;
    // Owned by the host as its child, so it is not deleted here.
    AOrganizeTeamWidget *matching = nullptr;
};

TEST_F(TeamMatchingTest, SignalsAndSoundsInOrderOnEveryShow)
{
    const QStringList expected = {"myAnimalAppear.wav", "sigPkStarted",  "matching.wav",
                                  "pkAnimalAppear.wav", "sigPkFinished", "sigPkAnimationFinished"};
    // Set once for both rounds, so the second show has to bring back the searching text and the
    // question mark by itself, after the first has revealed the opponent.
    matching->setGroupPkInfo({{"groupName", "<i>熊猫</i>"}, {"groupIconName", "tiger"}});
    for (int round = 0; round < 2; ++round) {
        const MatchingRun run = runOnce();
        // The list reads as pairs: an effect, then the signal or step that follows it.
        // "matching.wav" therefore belongs to the search after sigPkStarted.
        EXPECT_EQ(run.steps, expected) << "round " << round;
        EXPECT_EQ(run.opponentNameAtStart, QStringLiteral("对手匹配中...")) << round;
        EXPECT_TRUE(run.questionDuringSearch) << round;
        // Without an opponent in the map the fox named "红狐队" is revealed.
        EXPECT_EQ(matching->opponentCard()->nameTag()->nameLabel()->text(), QStringLiteral("红狐队"));
        EXPECT_EQ(matching->opponentCard()->animal()->imagePath(),
                  QStringLiteral("imageDir:/groupRoom/pk/animal/fox_mid.png"));
        EXPECT_FALSE(matching->opponentCard()->questionMark()->isVisible());
        EXPECT_EQ(matching->ownCard()->animal()->imagePath(),
                  QStringLiteral("imageDir:/groupRoom/pk/animal/tiger_mid.png"));
        // Everything has left the view.
        EXPECT_LE(matching->blueMask()->geometry().right(), 0) << round;
        // The own side leaves to the left, where its right edge ends at 0 or less, and the
        // opponent's side to the right, where x is at least the width of the window.
        EXPECT_GE(matching->redMask()->x(), matching->width()) << round;
        EXPECT_LE(matching->ownCard()->geometry().right(), 0) << round;
        EXPECT_GE(matching->opponentCard()->x(), matching->width()) << round;
        // Without this the next show() would find the widget already visible and the sequence
        // would not start again.
        matching->hide();
    }
    // The group name in the map contains markup, which must appear as plain text.
    EXPECT_TRUE(testsupport::labelsShowingMarkup(matching).isEmpty());
}

TEST_F(TeamMatchingTest, TheOpponentFromTheMapIsRevealed)
{
    matching->setGroupPkInfo({{"groupName", "熊猫队"},
                              {"groupIconName", "panda"},
                              {"pkGroupName", "兔子队"},
                              {"pkGroupIconName", "rabbit"}});
    // The steps are tested above; here the run just has to reach the end, when the opponent is
    // revealed.
    runOnce();
    EXPECT_EQ(matching->opponentCard()->nameTag()->nameLabel()->text(), QStringLiteral("兔子队"));
    EXPECT_EQ(matching->opponentCard()->animal()->imagePath(),
              QStringLiteral("imageDir:/groupRoom/pk/animal/rabbit_mid.png"));
    EXPECT_EQ(matching->ownCard()->nameTag()->nameLabel()->text(), QStringLiteral("熊猫队"));
    // isVisibleTo() asks about the label within its card, so the result does not depend on whether
    // the card's own parents are shown.
    EXPECT_TRUE(matching->ownCard()->nameTag()->markLabel()->isVisibleTo(matching->ownCard()));
}

} // namespace
