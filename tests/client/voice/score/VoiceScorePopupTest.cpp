// The voice score popup on the offscreen platform, driven through its
// controller's signals: the result pictures, score, comment and gold, the
// attempts, the voice-activity reactions, recorder errors and the styles;
// and the voice-talk record button's ring. The microphone is unplugged, so
// every new recording the popup asks for fails at once with the
// controller's "no microphone" text.
#include "voice/score/AScoreEncourageWidget.h"
#include "voice/score/AVoiceInputWidget.h"
#include "voice/score/AVoiceScoreDataController.h"
#include "voice/score/AVoiceScoreWidget.h"

#include "interactions/AGoldAddWidget.h"
#include <trellis/ALabel.h>
#include "widgets/APngAnimationLabel.h"
#include "widgets/ARoundProcessor.h"

#include "QtTestHelpers.h"
#include "rtcsim/RtcSimControl.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

// Compared letter for letter with the toasts, so this text and the controller's have to change
// together.
const QString kNoMicrophone = QStringLiteral("没有麦克风，录音失败！");

// Keeps what follows the last slash, so a path ending in "/praise.png" gives "praise.png" and the
// tests do not depend on the folder.
QString picture(const APngAnimationLabel *label)
{
    return AVoiceScoreWidget::pictureOf(label).section(QLatin1Char('/'), -1);
}

// A paused movie counts as not running.
bool running(const APngAnimationLabel *label)
{
    return label->state() == QMovie::Running;
}

// Gives each test a hidden popup with two attempts left and no microphone. Tests play the
// controller by emitting its signals, while the recordings the popup starts by itself go through
// the real controller and fail. The two spies collect what the popup reports to its owner: toasts
// and the completion.
class VoiceScorePopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the popup is built, which loads animated pictures.
        QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR); // the animated-picture plug-in
        // Brings back the devices an earlier test unplugged, so the loop below starts from the
        // full list.
        rtcsim::control::reset();
        for (const rtcsim::Device &mic : rtcsim::control::devices(0))
            rtcsim::control::unplugDevice(0, mic.id);
        popup = std::make_unique<AVoiceScoreWidget>();
        // The unique_ptr owns the popup; deletion on close would free it a second time.
        popup->setAttribute(Qt::WA_DeleteOnClose, false);
        popup->setTimeScale(0.05);
        popup->setFixedSize(900, 260);
        toasts = std::make_unique<QSignalSpy>(popup.get(), &AVoiceScoreWidget::sigToastTip);
        completes = std::make_unique<QSignalSpy>(popup.get(), &AVoiceScoreWidget::signalCompleteAnswer);
        // The window's layout shows the popup, which hides itself again.
        popup->show();
        // Later checks read visibility as a reaction to a signal, so each test has to start after
        // the popup has hidden itself.
        ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
        ASSERT_EQ(popup->attemptsLeft(), 2);
    }
    void TearDown() override
    {
        // The popup goes first, so it no longer exists when the simulated devices are reset.
        popup.reset();
        rtcsim::control::reset();
    }

    // The controller reports a started recording: the popup appears.
    void recordingStarted()
    {
        // The checks follow without a wait: the popup must react within the emit itself.
        emit popup->controller()->sigStartRecord();
        ASSERT_TRUE(popup->isVisible());
        ASSERT_EQ(popup->pageStack()->currentIndex(), 0);
    }
    void saved(int overall, bool rewarded, int coins, const QString &comment = QStringLiteral("Good"))
    {
        // Mirrors the nesting of the server's reply, where the score sits one level down in
        // voiceScores while the other values are at the top.
        emit popup->controller()->sigVoiceResult(QVariantMap{{"voiceScores", QVariantMap{{"overall", overall}}},
                                                             {"comment", comment},
                                                             {"rewardedFlag", rewarded},
                                                             {"coinsCount", coins},
                                                             {"interactionType", 2}});
    }
    // Failures while shown use up the attempts and end the popup.
    void useUpAttempts()
    {
        recordingStarted();
        // One reported failure is enough. With two attempts left the popup records again, fails
        // for want of a microphone, records once more and fails again, which leaves no attempt and
        // completes once.
        emit popup->controller()->sigErrorMsg(QStringLiteral("errCode = 500"));
        ASSERT_TRUE(waitUntil([&] { return completes->size() == 1; }));
        ASSERT_EQ(popup->attemptsLeft(), 0);
        // Emptied so that the calling test counts its own signals from zero.
        completes->clear();
        toasts->clear();
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &toast : *toasts)
            texts << toast.at(0).toString();
        return texts;
    }

    std::unique_ptr<AVoiceScoreWidget> popup;
    std::unique_ptr<QSignalSpy> toasts;
    std::unique_ptr<QSignalSpy> completes;
};

} // namespace

TEST_F(VoiceScorePopup, SavedAnswerShowsItsPictureScoreCommentAndGold)
{
    struct Case
    {
        int overall;
        bool rewarded;
        int coins;
        const char *picture;
        bool scoreShown;
        const char *gold; // text of the gold popup
    };
    // The pictures change between 30 and 31. The last row has a score of 0 but is flagged as
    // rewarded: it still counts as an answer, hides the score label and shows a text in place of
    // the coin number.
    const Case cases[] = {
        {31, false, 3, "praise.png", true, "3"},
        {30, false, 2, "come_on.png", true, "2"},
        {0, true, 0, "come_on.png", false, "已领过"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.overall);
        // Runs the fixture's set-up again for each row. Assigning the new popup destroys the
        // previous one, so no row inherits used attempts or recorded signals.
        SetUp();
        // Declared after SetUp() because it has to watch the new popup, not the one just replaced.
        QSignalSpy goldFlown(popup.get(), &AVoiceScoreWidget::sigGoldPosAnimationFinihsed);
        recordingStarted();
        saved(c.overall, c.rewarded, c.coins, QStringLiteral("Great"));
        EXPECT_EQ(popup->pageStack()->currentIndex(), 1);
        EXPECT_EQ(picture(popup->resultLabel()), QLatin1String(c.picture));
        // The word is waited for, as it may appear later than the page change checked above.
        ASSERT_TRUE(waitUntil([&] { return popup->encourageWidget()->wordText() == QLatin1String("Great"); }));
        EXPECT_EQ(popup->encourageWidget()->scoreText(), QString::number(c.overall));
        // isVisibleTo() asks whether the label would show if the popup did, so the result does not
        // depend on the popup still being open.
        EXPECT_EQ(popup->encourageWidget()->scoreLabel()->isVisibleTo(popup.get()), c.scoreShown);
        ASSERT_TRUE(waitUntil([&] { return goldFlown.size() == 1; }));
        // The signal carries the coin count even in the row where the gold popup shows a text,
        // there as 0.
        EXPECT_EQ(goldFlown.at(0).at(1).toInt(), c.coins);
        EXPECT_EQ(popup->goldPopup()->numberLabel()->text(), QString::fromUtf8(c.gold));
        ASSERT_TRUE(waitUntil([&] { return completes->size() == 1; }));
        EXPECT_TRUE(completes->at(0).at(0).toBool());
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(toasts->isEmpty());
    }
}

TEST_F(VoiceScorePopup, NoScoreStartsAgainWhileAttemptsRemainAndCompletesWhenNoneIsLeft)
{
    recordingStarted();
    // The same score of 0 as in the rewarded row of the previous test, but without the flag it is
    // taken as no score and leads to another try.
    saved(0, false, 0);
    EXPECT_EQ(picture(popup->resultLabel()), QLatin1String("come_on.png"));
    // The comment pops, then the popup asks for a new recording (which fails
    // here for want of a microphone, and so on until no attempt is left).
    ASSERT_TRUE(waitUntil([&] { return !toasts->isEmpty(); }));
    EXPECT_EQ(toasts->at(0).at(0).toString(), kNoMicrophone);
    EXPECT_FALSE(popup->encourageWidget()->scoreLabel()->isVisibleTo(popup.get()));
    ASSERT_TRUE(waitUntil([&] { return completes->size() == 1; }));
    EXPECT_FALSE(completes->at(0).at(0).toBool());
    // Two toasts, not three: the no-score answer used the first try silently, and the two
    // recordings after it failed.
    EXPECT_EQ(toastTexts(), QStringList({kNoMicrophone, kNoMicrophone}));

    // With no attempt left a no-score answer ends the popup as answered,
    // without its result page.
    completes->clear();
    recordingStarted();
    saved(0, false, 0);
    // No wait here, so the completion has to be sent during the emit in saved().
    ASSERT_EQ(completes->size(), 1);
    EXPECT_TRUE(completes->at(0).at(0).toBool());
    // recordingStarted() left the stack on page 0, so a 0 here means the result page was not
    // opened.
    EXPECT_EQ(popup->pageStack()->currentIndex(), 0);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(VoiceScorePopup, ThreeFailuresWhileShownEndItAndOneWhileHiddenOnlyToasts)
{
    // The popup is still hidden from SetUp(), so the error is passed on as a toast and costs no
    // attempt.
    emit popup->controller()->sigErrorMsg(kNoMicrophone);
    QCoreApplication::processEvents();
    EXPECT_EQ(toastTexts(), QStringList({kNoMicrophone}));
    EXPECT_EQ(popup->attemptsLeft(), 2);
    EXPECT_TRUE(completes->isEmpty());

    toasts->clear();
    recordingStarted();
    emit popup->controller()->sigErrorMsg(QStringLiteral("评测失败"));
    ASSERT_TRUE(waitUntil([&] { return completes->size() == 1; }));
    EXPECT_FALSE(completes->at(0).at(0).toBool());
    // The first text is the emitted error. The other two come from the recordings the popup
    // started itself, one for each of its two attempts.
    EXPECT_EQ(toastTexts(), QStringList({QStringLiteral("评测失败"), kNoMicrophone, kNoMicrophone}));
    EXPECT_FALSE(popup->isVisible());
    // Gives a queued second completion the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(completes->size(), 1);
}

TEST_F(VoiceScorePopup, VoiceActivityDrivesTheWaveAndTheHint)
{
    recordingStarted();
    struct Case
    {
        int status;
        int intensity;
        bool wave;
        bool hint;
    };
    // Status 1 starts the wave above an intensity of 10: 10 leaves it still, 11 starts it. At the
    // same intensity of 50, status 0 starts the wave, status 2 starts nothing, and status 3 starts
    // the hint and the microphone picture.
    const Case cases[] = {
        {1, 10, false, false}, {1, 11, true, false}, {0, 50, true, false}, {2, 50, false, false}, {3, 50, false, true}};
    for (const Case &c : cases) {
        // Gives each row its own number in a failure message: status 1 with intensity 11 reads
        // 111.
        SCOPED_TRACE(c.status * 100 + c.intensity);
        // All three pictures are stopped first, so one found running was started by this call and
        // not by an earlier row.
        popup->soundWaveLabel()->stop();
        popup->tipLabel()->stop();
        popup->micLabel()->stop();
        popup->sltVADResult(c.status, c.intensity, 40);
        EXPECT_EQ(running(popup->soundWaveLabel()), c.wave);
        EXPECT_EQ(running(popup->tipLabel()), c.hint);
        EXPECT_EQ(running(popup->micLabel()), c.hint);
        if (c.hint) {
            // Page 0 of the tip stack holds the hint bubble; page 1 is what it returns to.
            EXPECT_EQ(popup->tipStack()->currentIndex(), 0);
        }
    }
    // The hint bubble goes away again after it has been read.
    ASSERT_TRUE(waitUntil([&] { return popup->tipStack()->currentIndex() == 1; }));
}

TEST_F(VoiceScorePopup, NoSpeechWithNoAttemptLeftStopsWithoutTheHint)
{
    useUpAttempts();
    // The popup can be shown again although no attempt is left, which is the state this test
    // needs.
    recordingStarted();
    popup->tipLabel()->stop();
    popup->sltVADResult(3, 0, 0);
    EXPECT_FALSE(running(popup->tipLabel()));
    // The test stopped just the hint's picture, so the microphone's has to be at rest without its
    // help.
    EXPECT_FALSE(running(popup->micLabel()));
}

TEST_F(VoiceScorePopup, DeviceErrorEndsThePopupAndABufferLimitChangesNothing)
{
    recordingStarted();
    emit popup->controller()->sgnlRecordError(1, QStringLiteral("warning: buffer limit. auto stop record."));
    // Lets queued reactions run first; otherwise the checks that nothing happened could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(toasts->isEmpty());
    EXPECT_TRUE(completes->isEmpty());

    emit popup->controller()->sgnlRecordError(0, QStringLiteral("default input device is not found."));
    ASSERT_TRUE(waitUntil([&] { return completes->size() == 1; }));
    EXPECT_FALSE(completes->at(0).at(0).toBool());
    // A single toast with the popup's own wording: the engine's text is not passed on, and no new
    // recording is tried although attempts remain.
    EXPECT_EQ(toastTexts(), QStringList({QStringLiteral("录音失败")}));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(VoiceScorePopup, TryAgainPageShowsTheWordAndStartsAnotherRecording)
{
    recordingStarted();
    popup->showTryAgainPage();
    EXPECT_EQ(picture(popup->resultLabel()), QLatin1String("come_on.png"));
    ASSERT_TRUE(waitUntil([&] { return popup->encourageWidget()->wordText() == QLatin1String("Try again"); }));
    EXPECT_FALSE(popup->encourageWidget()->scoreLabel()->isVisibleTo(popup.get()));
    ASSERT_TRUE(waitUntil([&] { return !toasts->isEmpty(); }));
    // The toast shows that another recording was asked for, since that request is what fails
    // without a microphone.
    EXPECT_EQ(toasts->at(0).at(0).toString(), kNoMicrophone);
}

TEST_F(VoiceScorePopup, NormalStyleOnlyWithOne)
{
    for (int style : {0, 2}) {
        popup->setNormalStyle(style);
        popup->setReplayNormalStyle(style);
        EXPECT_EQ(picture(popup->soundWaveLabel()), QLatin1String("sound_wave.png"));
        EXPECT_EQ(picture(popup->micLabel()), QLatin1String("cartoon_mic.png"));
    }
    // A second widget gets the replay setter alone, so each of the two setters has to switch the
    // pictures by itself.
    AVoiceScoreWidget replay;
    replay.setReplayNormalStyle(1);
    popup->setNormalStyle(1);
    for (AVoiceScoreWidget *widget : {popup.get(), &replay}) {
        EXPECT_EQ(picture(widget->soundWaveLabel()), QLatin1String("normal_sound_wave.png"));
        EXPECT_EQ(picture(widget->micLabel()), QLatin1String("normal_mic.png"));
        // The label has to take the size of the new picture's frames and not keep that of the
        // cartoon one.
        EXPECT_EQ(widget->micLabel()->size(), widget->micLabel()->movie()->frameRect().size());
    }
}

// One tick of the input widget's 40 ms timer.
void tick(AVoiceInputWidget &input)
{
    // QTimer::timeout is a private signal and cannot be emitted from here, so it is invoked by
    // name. The direct connection runs the widget's slot before tick() returns.
    QMetaObject::invokeMethod(input.timer(), "timeout", Qt::DirectConnection);
}

TEST(VoiceInputWidget, RingCountsUpToTheDurationAndStopsOnce)
{
    QCoreApplication::addLibraryPath(KWO_PROGRAM_DIR);
    AVoiceInputWidget input;
    // 8000 ms at 40 ms a tick makes 200 ticks.
    input.setDuration(8000);
    QSignalSpy started(&input, &AVoiceInputWidget::sigStartRecord);
    QSignalSpy stopped(&input, &AVoiceInputWidget::sigStopRecord);
    QTest::mouseClick(input.micLabel(), Qt::LeftButton);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(input.isRecording());
    // A real tick in between would upset the exact count.
    input.timer()->stop(); // ticks driven by hand below
    // After tick 200 the ring stands at 200 * 40 = 8000, its full value, and the recording still
    // runs. The tick after that stops it and sets the ring back to 0.
    for (int i = 1; i <= 200; ++i)
        tick(input);
    EXPECT_EQ(input.ring()->value(), 8000);
    EXPECT_TRUE(stopped.isEmpty());
    tick(input);
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_FALSE(input.isRecording());
    EXPECT_EQ(input.ring()->value(), 0);

    // A second click stops at once; resetData forgets a running recording.
    QTest::mouseClick(input.micLabel(), Qt::LeftButton);
    // The counts are running totals: this is the second start and, with the timed stop above, the
    // second stop.
    QTest::mouseClick(input.micLabel(), Qt::LeftButton);
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(stopped.size(), 2);
    EXPECT_FALSE(input.timer()->isActive());
    QTest::mouseClick(input.micLabel(), Qt::LeftButton);
    // A third recording was started by the click above, yet the stop count stays at 2: resetData()
    // ends it without sending sigStopRecord.
    input.resetData();
    EXPECT_FALSE(input.isRecording());
    EXPECT_FALSE(input.timer()->isActive());
    EXPECT_EQ(stopped.size(), 2);
}
