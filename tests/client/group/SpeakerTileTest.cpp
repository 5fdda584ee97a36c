// The speaker's camera placeholder, the like control with its batched
// reports, the tip bubble and the end-of-speech settlement.
#include "group/SettlementWidget.h"
#include "group/SpeakControlCameraWidget.h"
#include "group/SpeakLikeAnimation.h"
#include "group/SpeakTipWidget.h"
#include "WidgetLegibility.h"

#include <QApplication>

#include "widgets/APngAnimationLabel.h"
#include "interactions/ARandomImageWidget.h"
#include "widgets/AScatterFlowers.h"

#include <QtTestHelpers.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QLabel>
#include <QMovie>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives four widgets of the speaker's tile through their public slots and accessors on a shown
// 400 by 600 host: the camera placeholder, the like control, the tip and the settlement. The
// fixture sets three application properties that the like control's dot data is compared with, and
// removes them again afterwards. Timer slots are mostly called by hand, so batches and fade steps
// are counted exactly instead of waited for. Only the thumb animation runs in real time, because
// its frames and its end are what that test looks at.
class SpeakerTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt looks for its plugins in the library paths, so those lying in the program folder can
        // be found before any widget is made.
        QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
        // Each property holds its own name plus "-v", for example courseId holds "courseId-v", so
        // a mix-up between the three shows in the dot's data.
        for (const char *name : {"courseId", "diyLessonId", "qvzStudentId"})
            qApp->setProperty(name, QStringLiteral("%1-v").arg(QLatin1String(name)));
        host.resize(400, 600);
        // A child counts as visible only while its ancestors are shown, so the visibility checks
        // on children depend on this.
        host.show();
    }
    void TearDown() override
    {
        // Setting an invalid QVariant removes a dynamic property, so no value leaks into later
        // tests of the same process.
        for (const char *name : {"courseId", "diyLessonId", "qvzStudentId"})
            qApp->setProperty(name, QVariant());
    }

    // Parent of the widgets made with new. It goes with the fixture, after TearDown, and takes
    // along the children that a test has not deleted itself.
    QWidget host;
};

// Adds up the first argument of each recorded emission: reports of 3 and 997 give 1000.
int sumOfReports(const QSignalSpy &spy)
{
    int sum = 0;
    for (const QList<QVariant> &args : spy)
        sum += args.at(0).toInt();
    return sum;
}

TEST_F(SpeakerTileTest, CameraPlaceholderShowsNothingOverVideoThenTheOfflineLook)
{
    auto *camera = new SpeakControlCameraWidget(&host);
    camera->show();
    EXPECT_EQ(camera->size(), QSize(292, 254));
    EXPECT_FALSE(camera->panel()->isVisible());

    // With the camera on, the widget itself stays shown and only its panel is hidden, hence the
    // two separate checks.
    camera->setCameraOn(true);
    EXPECT_TRUE(camera->isVisible());
    EXPECT_FALSE(camera->panel()->isVisible());
    // Called while the camera still counts as on: the offline text must win over the hidden panel.
    camera->showOffline();
    EXPECT_TRUE(camera->panel()->isVisible());
    EXPECT_TRUE(camera->textLabel()->isVisible());
    EXPECT_EQ(camera->textLabel()->text(), QStringLiteral("已离场"));
    EXPECT_FALSE(camera->imageLabel()->isVisible());
    // The same panel now swaps the text for the picture; of the two labels just one is visible in
    // either state.
    camera->setCameraOn(false);
    EXPECT_TRUE(camera->panel()->isVisible());
    EXPECT_TRUE(camera->imageLabel()->isVisible());
    EXPECT_FALSE(camera->textLabel()->isVisible());
    // The panel goes although the camera was last set off, so the hidden panel is also the state
    // after a reset.
    camera->reset();
    EXPECT_FALSE(camera->panel()->isVisible());
    camera->resize(400, 300);
    EXPECT_EQ(camera->panel()->size(), QSize(400, 300));
}

// Presses 1 + 2 + 997 make 1000, one more than the counter can show. The cap applies to the
// display alone: reports and dots still cover all 1000.
TEST_F(SpeakerTileTest, LikesAreCountedToNineHundredNinetyNineAndReportedInBatches)
{
    auto *likes = new SpeakLikeAnimation(&host);
    likes->show();
    // Both spies are connected before the first press, since a spy records only what is emitted
    // after it exists.
    QSignalSpy reports(likes, &SpeakLikeAnimation::reportLikeCount);
    QSignalSpy dots(likes, &SpeakLikeAnimation::sigAddDot);
    likes->setLikeEnabled(true);
    EXPECT_TRUE(likes->reportTimer().isActive());
    EXPECT_EQ(likes->reportTimer().interval(), 5000);
    EXPECT_FALSE(likes->counter()->isVisible());

    // A real press on the thumbs-up, then the rest through the same slot.
    QTest::mousePress(likes->likeLabel(), Qt::LeftButton);
    EXPECT_TRUE(likes->counter()->isVisible());
    EXPECT_EQ(likes->counter()->text(), QStringLiteral("1"));
    likes->likeAnimationLabelClicked();
    likes->likeAnimationLabelClicked();
    // Three presses are pending here, so this call sends one report of 3 and leaves nothing for
    // the next call.
    likes->reportTimerTimeout(); // a 5000 ms period ends
    likes->reportTimerTimeout(); // a period without presses reports nothing
    EXPECT_EQ(reports.count(), 1);
    for (int i = 0; i < 997; ++i)
        likes->likeAnimationLabelClicked();
    likes->reportTimerTimeout();
    EXPECT_EQ(likes->counter()->text(), QStringLiteral("999"));
    EXPECT_EQ(reports.count(), 2);
    // The second batch is 997, although the counter moved only from 3 to 999.
    EXPECT_EQ(sumOfReports(reports), 1000);
    EXPECT_EQ(likes->pendingLikes(), 0);

    // One dot for each press, including the one past the cap. It is an ASSERT because first()
    // below needs a non-empty list.
    ASSERT_EQ(dots.count(), 1000);
    EXPECT_EQ(dots.first().at(0).toString(), QStringLiteral("KWOZXJSDZXZB_102"));
    // Compared as parsed objects, so the order of the keys in the text does not matter.
    EXPECT_EQ(testsupport::jsonObject(dots.first().at(1).toString().toStdString()),
              (QJsonObject{
                  {"courseId", "courseId-v"}, {"diyLessonId", "diyLessonId-v"}, {"qvzStudentId", "qvzStudentId-v"}}));

    // Disabling with likes pending drops them.
    likes->likeAnimationLabelClicked();
    likes->likeAnimationLabelClicked();
    likes->setLikeEnabled(false);
    EXPECT_FALSE(likes->reportTimer().isActive());
    EXPECT_EQ(likes->pendingLikes(), 0);
    EXPECT_EQ(likes->counter()->text(), QStringLiteral("0"));
    EXPECT_FALSE(likes->counter()->isVisible());
    // Even a late call of the slot must stay silent once disabled: the count remains at the two
    // earlier reports.
    likes->reportTimerTimeout();
    EXPECT_EQ(reports.count(), 2);
}

// A second press while the thumb is moving must add a like and a picture but leave the movie
// running on. Frame numbers tell the two apart: a restart would fall back below the frame noted
// before the press.
TEST_F(SpeakerTileTest, APressDuringTheThumbAnimationCountsWithoutRestartingIt)
{
    auto *likes = new SpeakLikeAnimation(&host);
    likes->show();
    likes->setLikeEnabled(true);
    // The scene may hold items of its own, so the pictures are counted as a difference.
    const int picturesBefore = likes->praiseImages()->scene()->items().size();
    likes->likeAnimationLabelClicked();
    EXPECT_FALSE(likes->isReady());
    EXPECT_EQ(likes->likeLabel()->state(), QMovie::Running);
    QMovie *movie = likes->likeLabel()->movie();
    // Waiting for frame 2 or later gives a restart something to lose; at frame 0 it could not be
    // noticed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return movie->currentFrameNumber() >= 2; }, 3000));
    const int frame = movie->currentFrameNumber();
    likes->likeAnimationLabelClicked();
    EXPECT_GE(movie->currentFrameNumber(), frame); // not back to the first frame
    EXPECT_EQ(likes->pendingLikes(), 2);
    EXPECT_EQ(likes->praiseImages()->scene()->items().size(), picturesBefore + 2);
    // The thumb's own end makes it ready again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return likes->isReady(); }, 5000));
    likes->likeAnimationLabelClicked();
    EXPECT_FALSE(likes->isReady());
}

TEST_F(SpeakerTileTest, TipShowsTextAndTheChosenLogo)
{
    SpeakTipWidget tip;
    EXPECT_EQ(tip.minimumSize(), QSize(294, 93));
    tip.setText(QStringLiteral("队友被选中啦"));
    EXPECT_EQ(tip.text(), QStringLiteral("队友被选中啦"));
    struct Case
    {
        int logo;
        const char *picture;
    };
    // The surprise picture stands between the two error ones, so the last row proves that 0 really
    // sets the error picture and does not just keep the one left by 2.
    const Case cases[] = {{2, "speakLogoError"}, {1, "speakLogoSurprise"}, {0, "speakLogoError"}};
    for (const Case &c : cases) {
        tip.setLogo(c.logo);
        EXPECT_EQ(tip.logoLabel()->styleSheet(),
                  QStringLiteral("QLabel#speakLog{border-image:url(imageDir:/groupRoom/%1.png)}")
                      .arg(QLatin1String(c.picture)));
    }
}

// The star and the face lie beside the bubble: neither covers its text, and
// the face leaves the bubble's end free; the text reads whole.
TEST_F(SpeakerTileTest, TheTipsDecorationsKeepClearOfTheBubble)
{
    SpeakTipWidget tip;
    tip.setText(QStringLiteral("暂无人举手,<span style=\"color:#FF8002\">快积极举手吧</span>"));
    tip.show();
    // Lets pending layout and show events run, as the geometry is read right after.
    QApplication::processEvents();
    // Maps a widget into the tip's coordinates, so that rectangles of widgets with different
    // parents can be compared.
    const auto inTip = [&](const QWidget *w) { return QRect(w->mapTo(&tip, QPoint(0, 0)), w->size()); };
    const QRect text = inTip(tip.contentLabel());
    EXPECT_FALSE(inTip(tip.starLabel()).intersects(text));
    EXPECT_FALSE(inTip(tip.logoLabel()).intersects(text));
    EXPECT_FALSE(inTip(tip.logoLabel()).intersects(inTip(tip.bubbleLabel())));
    EXPECT_TRUE(tip.rect().contains(inTip(tip.logoLabel())));
    // The check gets both the live widget and a rendered picture of it; the faults it returns are
    // joined into the failure message.
    const QStringList faults = testsupport::legibilityFaults(&tip, tip.grab().toImage());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Likes show from 1 to 999, diamonds show for the positive values tried. An invalid number hides
// its button but leaves the old text, so each row's texts depend on the rows before it.
TEST_F(SpeakerTileTest, SettlementShowsOnlyValidNumbers)
{
    SettlementWidget settlement(&host);
    struct Case
    {
        int likes, diamonds;
        bool likeShown, diamondShown;
        const char *likeText, *diamondText;
    };
    // Row by row: 0 and 0 keep the initial "+999" and "+5"; 1000 likes are out of range and change
    // nothing while 3 diamonds give "+3"; then -1 diamonds hide that button with "+3" still on it.
    const Case cases[] = {{0, 0, false, false, "+999", "+5"},
                          {1000, 3, false, true, "+999", "+3"},
                          {1, -1, true, false, "+1", "+3"},
                          {999, 12, true, true, "+999", "+12"}};
    settlement.show();
    for (const Case &c : cases) {
        settlement.setLikeCount(c.likes);
        settlement.setDiamondCount(c.diamonds);
        EXPECT_EQ(settlement.likeButton()->isVisible(), c.likeShown) << c.likes;
        EXPECT_EQ(settlement.diamondButton()->isVisible(), c.diamondShown) << c.diamonds;
        EXPECT_EQ(settlement.likeButton()->text(), QLatin1String(c.likeText)) << c.likes;
        EXPECT_EQ(settlement.diamondButton()->text(), QLatin1String(c.diamondText)) << c.diamonds;
    }
}

TEST_F(SpeakerTileTest, SettlementFadesInClosesAndShowsAgainWithoutAnotherFade)
{
    auto *settlement = new SettlementWidget(&host);
    settlement->hide();
    settlement->show();
    // Zero likes keep the like button hidden while five diamonds show theirs, which the 700 ms
    // step below relies on.
    settlement->setLikeCount(0);
    settlement->setDiamondCount(5);
    settlement->startAnimation();
    EXPECT_TRUE(settlement->fadeTimer().isActive());
    EXPECT_EQ(settlement->celebration()->state(), QMovie::Running);
    EXPECT_TRUE(settlement->flowers()->isVisible());
    EXPECT_EQ(settlement->closeTimer().interval(), 3000);
    EXPECT_EQ(settlement->numbersTimer().interval(), 700);

    QStringList applied;
    // Each pass stands for one tick. The loop ends because the slot itself stops the timer after
    // the last step.
    while (settlement->fadeTimer().isActive()) {
        settlement->updateSettlementBackgroundColor();
        // Takes the alpha out of the style: in "rgba(0,0,0,22)" the part after the third comma
        // starts with "22)", and cutting at the bracket leaves "22".
        applied << settlement->background()->styleSheet().section(',', 3).section(')', 0, 0);
    }
    EXPECT_EQ(applied, (QStringList{"2", "22", "42", "62", "82", "102", "122", "142"}));
    // Each tick applies the alpha and then adds 20, so after applying 142 the stored value is
    // already 162, not yet shown.
    EXPECT_EQ(settlement->alpha(), 162);

    // The hidden like button is not animated at the 700 ms step.
    settlement->showNumbers();
    EXPECT_EQ(settlement->diamondAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(settlement->likeAnimation()->state(), QAbstractAnimation::Stopped);
    // Jumps the animation to 1250 ms instead of waiting; the number is fully opaque by then.
    settlement->diamondAnimation()->setCurrentTime(1250);
    EXPECT_DOUBLE_EQ(settlement->diamondEffect()->opacity(), 1.0);

    // Emits the timer's signal by name, so the close runs without the 3000 ms wait. The accessor
    // returns a const reference, hence the cast.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&settlement->closeTimer()), "timeout"));
    EXPECT_FALSE(settlement->isVisible());

    // Again: the last applied alpha shows until the first tick applies 162.
    settlement->show();
    settlement->startAnimation();
    EXPECT_TRUE(settlement->background()->styleSheet().contains(QStringLiteral("rgba(0,0,0,142)")));
    // The stored alpha survived the close, so a single tick applies it and ends the fade.
    settlement->updateSettlementBackgroundColor();
    EXPECT_TRUE(settlement->background()->styleSheet().contains(QStringLiteral("rgba(0,0,0,162)")));
    EXPECT_FALSE(settlement->fadeTimer().isActive());
    // Still opaque from the first round; only the numbers step starts the animation over from 0.
    EXPECT_DOUBLE_EQ(settlement->diamondEffect()->opacity(), 1.0);
    settlement->showNumbers();
    EXPECT_DOUBLE_EQ(settlement->diamondEffect()->opacity(), 0.0);
    // Deleted with its timers running: nothing fires afterwards.
    delete settlement;
    // Runs whatever is still queued, so a call into the deleted widget would surface inside this
    // test.
    QCoreApplication::processEvents();
}

} // namespace
