// The group hands-up and speaking panel driven as the stand layout drives
// it, with real participant models, the simulated devices and the local
// school server.
#include "group/CurtainWidget.h"
#include "group/GroupHandsUpWidget.h"
#include "group/HandsUpWidget.h"
#include "widgets/RoundedApnganimationLabel.h"
#include "group/SpeakControlCameraWidget.h"
#include "group/SpeakControlReportWidget.h"
#include "group/SpeakLikeAnimation.h"
#include "group/SpeakTipWidget.h"

#include "widgets/APngAnimationLabel.h"
#include "widgets/AToastWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"
#include <rtcsim/RtcSimControl.h>

#include <CardsTestSupport.h>
#include <QtTestHelpers.h>

#include <QJsonArray>
#include <QLabel>
#include <QMovie>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Path under which the local server records the raise-hand posts. It must match the path the
// client posts to, or bodies() stays empty and the wait on it times out.
const QString kRaiseHand = QStringLiteral("tav/learning/studentWin/user/live/group/raiseHand");
const QString kLikes = QStringLiteral("tav/learning/studentWin/user/live/group/likes");

// Builds the tip's rich text in full. The tests compare the whole string, so the colour's letter
// case and the spacing of the markup count as much as the words.
QString span(const char *colour, const char *text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(colour), QString::fromUtf8(text));
}

// Fixture that owns one panel inside the base fixture's room. The members are locals of each test
// and so die before TearDown deletes the panel, which means the panel has to outlive a member it
// is still bound to.
class GroupHandsUpWidgetTest : public cardstest::CardTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the room and server() used below are its own.
        CardTest::SetUp();
        cardstest::loadApngPlugin();
        // Each property gets its own name plus "-v", so handLogId holds "handLogId-v". The request
        // bodies checked later show by their values which property went where.
        for (const char *name : {"handLogId", "parentRoomId", "classCode"})
            qApp->setProperty(name, QStringLiteral("%1-v").arg(QLatin1String(name)));
        rtcsim::control::reset();
        // The toast is one shared instance. Text left visible by an earlier test would otherwise
        // be read by toast() as this test's result.
        AToastWidget::instance()->hide();
        panel = new GroupHandsUpWidget(&room);
        // Sends the report button's requests to the local server.
        panel->reportButton()->setHttpOperator(server().httpOperator());
        panel->resize(700, 660);
        // isVisible() is true only when the widget's ancestors are shown too, so the visibility
        // checks on the panel's children depend on this call.
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes before the base tears down the rest. A test that has deleted it already
        // leaves nullptr here, and deleting that does nothing.
        delete panel;
        rtcsim::control::reset();
        // An invalid QVariant removes a dynamic property, so no value leaks into the next test of
        // the same process.
        for (const char *name : {"handLogId", "parentRoomId", "classCode"})
            qApp->setProperty(name, QVariant());
        CardTest::TearDown();
    }

    // Makes a student model: id 7 when local, 8 for a teammate, both in group "groupId-v". The
    // caller keeps ownership and the panel gets only a raw pointer, so the result must be held for
    // as long as the member is meant to exist.
    std::unique_ptr<VideoUser> member(bool local, const QString &name = QStringLiteral("小明"), bool tutorAudio = true,
                                      bool video = true)
    {
        const QJsonObject json{{"id", local ? "tav_s_7" : "tav_s_8"},
                               {"type", "student"},
                               {"isLocal", local},
                               {"isOnline", true},
                               {"enableVideo", video},
                               {"enableAudio", true},
                               {"tutorAudioState", tutorAudio},
                               {"groupId", "groupId-v"},
                               {"info", QJsonObject{{"qvzStudentId", local ? 7 : 8}, {"studentName", name}}}};
        auto user = std::make_unique<VideoUser>(json);
        user->setHttpOperator(server().httpOperator());
        return user;
    }

    // Leaves the simulation without the devices listed under type 0. rtcsim::control::reset()
    // brings them back, so a loop over cases has to reset before it decides whether to unplug.
    static void unplugMicrophones()
    {
        for (const rtcsim::Device &mic : rtcsim::control::devices(0))
            rtcsim::control::unplugDevice(0, mic.id);
    }

    // Gives an empty string while the toast is hidden, so comparing with "" checks that no toast
    // is up.
    static QString toast()
    {
        AToastWidget *t = AToastWidget::instance();
        return t->isVisible() ? t->displayedText() : QString();
    }

    // The curtain's countdown and vanishing circle, played to their ends.
    void finishCountdown()
    {
        // Invoking the signal by name stands in for the movie reaching its end, so no real time
        // passes. The vanishing circle is then moved to its last moment, which finishes it. A
        // failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(QMetaObject::invokeMethod(panel->curtain()->countdown(), "movieFinished"));
        QPropertyAnimation *vanish = panel->curtain()->vanishAnimation();
        vanish->setCurrentTime(vanish->totalDuration());
    }

    // Steps the frames by hand until the label stops its own timer. The loop makes at most
    // frameCount() + 1 steps, so an animation that never stops fails the checks after it and does
    // not hang the test.
    static void playToEnd(RoundedApnganimationLabel *label)
    {
        for (int i = 0; i <= label->movie()->frameCount() && label->frameTimer()->isActive(); ++i)
            label->animationTimerTimeout();
    }

    // Whatever lacks the "speakLogoSurprise" picture counts as "error", an empty style sheet
    // included.
    QString logo() const
    {
        return panel->tip()->logoLabel()->styleSheet().contains("speakLogoSurprise") ? "surprise" : "error";
    }

    // Child of the room, deleted in TearDown. A test that deletes it earlier must set it to
    // nullptr.
    GroupHandsUpWidget *panel = nullptr;
};

TEST_F(GroupHandsUpWidgetTest, HandsUpRowsFollowTheHandTheMicrophoneAndTheTutor)
{
    struct Case
    {
        const char *name;
        quint8 raised;
        bool microphone, tutorAudio;
        QString tip;
        int status, page;
        const char *toast;
    };
    // A count of 1 or 2 means the hand is up, and that wins over everything else: the second row
    // has neither microphone nor tutor audio and still gets status 1 without a toast. With a count
    // of 0 the status is 0 when both are there and 2 when one is missing. Status 0 goes with page
    // 0, 1 with page 4 and 2 with page 3.
    const Case cases[] = {
        {"raised", 1, true, true, span("#FF8002", "已举手"), 1, 4, ""},
        {"raised, counted as 1", 2, false, false, span("#FF8002", "已举手"), 1, 4, ""},
        {"may raise", 0, true, true, span("#FF8002", "快积极举手吧"), 0, 0, ""},
        {"tutor closed the microphone", 0, true, false, span("#333333", "暂无法举手"), 2, 3,
         "学习师关闭了你的麦克风，无法举手发言"},
        {"no microphone", 0, false, true, span("#333333", "暂无法举手"), 2, 3, "未检测到麦克风，无法举手发言"},
    };
    for (const Case &c : cases) {
        // Undoes the unplugging of an earlier row before this row sets up its own devices.
        rtcsim::control::reset();
        if (!c.microphone)
            unplugMicrophones();
        AToastWidget::instance()->hide();
        auto local = member(true, QStringLiteral("小明"), c.tutorAudio);
        panel->setHandsUpEnabled(true, false, c.raised, local.get());
        EXPECT_TRUE(panel->isHandsUpMode()) << c.name;
        EXPECT_EQ(panel->tip()->text(), c.tip) << c.name;
        // On entry the logo is "surprise" even in the rows where the hand can't be raised. "error"
        // comes when the tutor closes the microphone later, during hands-up.
        EXPECT_EQ(logo(), "surprise") << c.name;
        EXPECT_EQ(panel->handsUpButton()->handsUpStatus(), c.status) << c.name;
        EXPECT_EQ(panel->handsUpButton()->currentPage(), c.page) << c.name;
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast)) << c.name;
        EXPECT_TRUE(panel->handsUpButton()->isVisible()) << c.name;
        EXPECT_FALSE(panel->microphoneAnimation()->isVisible()) << c.name;
        EXPECT_FALSE(panel->likeCounter()->isVisible()) << c.name;
        EXPECT_FALSE(panel->videoTile()->isVisible()) << c.name;
        // Only a row that expects a toast can say where it belongs. The shared toast may still
        // have the parent of an earlier use.
        if (*c.toast) {
            EXPECT_EQ(AToastWidget::instance()->parentWidget(), panel->curtain()) << c.name;
        }

        // A handRaised above 2 changes nothing.
        panel->setHandsUpEnabled(false, true, 3, nullptr);
        // The call above asked to leave hands-up mode and passed no member. Both the mode and the
        // binding stay, so the whole call is ignored and not just its count.
        EXPECT_TRUE(panel->isHandsUpMode()) << c.name;
        EXPECT_EQ(panel->boundMember(), local.get()) << c.name;
        // Passes no member while this row's student still exists, as the student is destroyed at
        // the end of the pass.
        panel->setHandsUpEnabled(true, false, 0, nullptr);
    }
}

TEST_F(GroupHandsUpWidgetTest, AClickDuringTheInvitationRaisesTheHandWhenTheLoopEnds)
{
    auto local = member(true);
    // The spy is in place before hands-up starts, so the single dot counted below covers the start
    // as well as the click.
    QSignalSpy dots(panel, &GroupHandsUpWidget::sigAddDot);
    panel->setHandsUpEnabled(true, false, 0, local.get());
    HandsUpWidget *button = panel->handsUpButton();
    // The raise-your-hand animation ends and the invitation loops.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->currentPage() == 1; }, 10000));
    APngAnimationLabel *invitation = button->page(1);
    // Waits until the loop is past its first frame, so the click lands in the middle of a running
    // loop.
    ASSERT_TRUE(testsupport::waitUntil([&] { return invitation->movie()->currentFrameNumber() >= 1; }, 10000));
    QTest::mouseClick(invitation, Qt::LeftButton);
    EXPECT_TRUE(button->isClicked());
    EXPECT_EQ(button->currentPage(), 1); // the running loop is played out first
    // The click only sets a flag. Page 2 follows when the loop ends, and the status turns to 1
    // after that, with the flag cleared again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->currentPage() == 2; }, 10000));
    EXPECT_EQ(invitation->state(), QMovie::NotRunning);
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->handsUpStatus() == 1; }, 10000));
    EXPECT_FALSE(button->isClicked());
    // A disabled widget gets no mouse events, so the raised hand can't be clicked a second time.
    EXPECT_FALSE(button->page(2)->isEnabled());
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "已举手"));

    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.first().at(0).toString(), QStringLiteral("KWOZXJSDZXZB_101"));
    // The second argument is JSON text. It is parsed before comparing, so the order of its keys
    // doesn't matter.
    EXPECT_EQ(testsupport::jsonObject(dots.first().at(1).toString().toStdString()),
              (QJsonObject{
                  {"courseId", "courseId-v"}, {"diyLessonId", "diyLessonId-v"}, {"qvzStudentId", "qvzStudentId-v"}}));
    // The request travels through the event loop, so it has to be waited for. In the body, logId
    // carries the handLogId property and groupCode the value that member() puts under groupId.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().bodies(kRaiseHand).size() == 1; }));
    EXPECT_EQ(server().bodies(kRaiseHand).at(0).toObject(), (QJsonObject{{"courseId", "courseId-v"},
                                                                         {"diyLessonId", "diyLessonId-v"},
                                                                         {"qvzStudentId", "qvzStudentId-v"},
                                                                         {"classId", "classId-v"},
                                                                         {"roomId", "roomId-v"},
                                                                         {"logId", "handLogId-v"},
                                                                         {"parentRoomId", "parentRoomId-v"},
                                                                         {"classCode", "classCode-v"},
                                                                         {"groupCode", "groupId-v"},
                                                                         {"teacherId", "teacherId-v"},
                                                                         {"videoEnabled", 1}}));
}

TEST_F(GroupHandsUpWidgetTest, WithoutAClickTheInvitationLoopsAndTheCannotButtonExplains)
{
    auto local = member(true);
    panel->setHandsUpEnabled(true, false, 0, local.get());
    HandsUpWidget *button = panel->handsUpButton();
    // Ends the first animation by its signal instead of waiting for its frames.
    ASSERT_TRUE(QMetaObject::invokeMethod(button->page(0), "movieFinished"));
    ASSERT_EQ(button->currentPage(), 1);
    // Without a click the end of the loop must start it again: same page, movie running.
    ASSERT_TRUE(QMetaObject::invokeMethod(button->page(1), "movieFinished"));
    EXPECT_EQ(button->currentPage(), 1);
    EXPECT_EQ(button->page(1)->state(), QMovie::Running);

    struct Case
    {
        bool microphone;
        int status;
        const char *toast;
    };
    // The student's tutor audio stays open in all three rows. For status 2 the text therefore
    // depends on the microphone alone: missing gives the first text, present gives the one about
    // the tutor. Status 1 gives the muted warning.
    const Case cases[] = {{false, 2, "未检测到麦克风，无法举手发言"},
                          {true, 2, "学习师关闭了你的麦克风，无法举手发言"},
                          {true, 1, "你已被学习师禁言，请不要说与课堂无关的话"}};
    for (const Case &c : cases) {
        rtcsim::control::reset();
        if (!c.microphone)
            unplugMicrophones();
        button->setHandsUpStatus(c.status);
        // Hidden after the status is set, so the text read below can come only from the click or
        // the request that follows.
        AToastWidget::instance()->hide();
        if (c.status == 2)
            QTest::mouseClick(button->button(), Qt::LeftButton);
        else // a raised hand shows no button; the panel answers the same request
            QMetaObject::invokeMethod(button, "popupToast");
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
    }
}

TEST_F(GroupHandsUpWidgetTest, TheTutorOpensAndClosesTheMicrophoneDuringHandsUp)
{
    auto local = member(true);
    panel->setHandsUpEnabled(true, false, 0, local.get());
    // The panel hears of this from the model; the test makes no call on the panel. Closing the
    // microphone takes status 0 to 2 and opening it takes 2 back to 0.
    local->setTutorAudioState(false);
    EXPECT_EQ(panel->handsUpButton()->handsUpStatus(), 2);
    EXPECT_EQ(panel->tip()->text(), span("#333333", "暂无法举手"));
    EXPECT_EQ(logo(), "error");
    EXPECT_EQ(toast(), QStringLiteral("学习师关闭了你的麦克风，无法举手发言"));
    local->setTutorAudioState(true);
    EXPECT_EQ(panel->handsUpButton()->handsUpStatus(), 0);
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "快积极举手吧"));
    // Sets the raised state directly, without playing the animations a click would need. From here
    // on, closing the microphone must leave status and tip alone and only show the muted warning.
    panel->handsUpButton()->setHandsUpStatus(1);
    local->setTutorAudioState(false);
    EXPECT_EQ(panel->handsUpButton()->handsUpStatus(), 1);
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "已举手"));
    EXPECT_EQ(toast(), QStringLiteral("你已被学习师禁言，请不要说与课堂无关的话"));
}

TEST_F(GroupHandsUpWidgetTest, ATeammateSpeaksGetsLikesCanBeReportedAndLeaves)
{
    auto local = member(true);
    auto mate = member(false, QStringLiteral("王小二同学"));
    panel->setHandsUpEnabled(true, false, 0, local.get());
    // A false first argument ends hands-up mode and starts the speech of the given member. The
    // binding moves from the local student to the teammate, though the local model still exists.
    panel->setHandsUpEnabled(false, true, 0, mate.get());
    EXPECT_FALSE(panel->isHandsUpMode());
    EXPECT_EQ(panel->boundMember(), mate.get());
    EXPECT_EQ(panel->videoTile()->videoUser(), mate.get());
    EXPECT_EQ(panel->curtain()->countdown()->state(), QMovie::Running);
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "队友被选中啦"));
    // The label keeps four characters and adds dots, while the tooltip has the full name.
    EXPECT_EQ(panel->waitingLabel()->text(), QStringLiteral("王小二同..."));
    EXPECT_EQ(testsupport::shownToolTip(panel->waitingLabel()->toolTip()), QStringLiteral("王小二同学"));
    EXPECT_TRUE(panel->videoTile()->isVisible());
    EXPECT_FALSE(panel->cameraTile()->panel()->isVisible());
    EXPECT_EQ(panel->reportButton()->info().value("qvzStudentId").toInt(), 8);
    // During the countdown the hands-up button is still there. It gives way to the like counter
    // only when the curtain has opened.
    EXPECT_TRUE(panel->handsUpButton()->isVisible());
    EXPECT_FALSE(panel->likeCounter()->isVisible());

    finishCountdown();
    EXPECT_TRUE(panel->likeCounter()->isVisible());
    EXPECT_FALSE(panel->handsUpButton()->isVisible());
    EXPECT_FALSE(panel->microphoneAnimation()->isVisible());

    // A press over the teammate's video shows "举报" for three seconds.
    const QPoint overVideo = panel->curtain()->geometry().center();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, overVideo);
    EXPECT_TRUE(panel->reportButton()->isVisible());
    EXPECT_EQ(panel->reportHideTimer().interval(), 3000);
    EXPECT_TRUE(panel->reportHideTimer().isActive());
    // The accessor returns a const reference, hence the cast. Emitting the signal by hand doesn't
    // stop a timer, so the inactive timer checked below shows that the panel stopped it.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(&panel->reportHideTimer()), "timeout"));
    EXPECT_FALSE(panel->reportButton()->isVisible());
    EXPECT_FALSE(panel->reportHideTimer().isActive());
    // Starts the timer again, so that finding it inactive after the popup is due to the popup and
    // not to the timeout above.
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, overVideo);
    ASSERT_TRUE(QMetaObject::invokeMethod(panel->reportButton(), "popupReportWidget"));
    EXPECT_FALSE(panel->reportHideTimer().isActive()); // stays while its dialog opens
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, panel->height() - 2));
    EXPECT_FALSE(panel->reportHideTimer().isActive()); // outside the video: nothing

    // Likes over several 5000 ms periods reach the school in batches.
    SpeakLikeAnimation *likes = panel->likeCounter();
    EXPECT_TRUE(likes->reportTimer().isActive());
    // Likes per period. The empty second period must send nothing, so four periods make three
    // requests, and their counts add up to 3 + 5 + 1 = 9.
    const int presses[] = {3, 0, 5, 1};
    for (int n : presses) {
        for (int i = 0; i < n; ++i)
            QTest::mousePress(likes->likeLabel(), Qt::LeftButton);
        // Ends the period at once instead of waiting out the 5000 ms.
        likes->reportTimerTimeout();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().bodies(kLikes).size() == 3; }));
    int total = 0;
    for (const QJsonValue &body : server().bodies(kLikes)) {
        total += body.toObject().value("count").toInt();
        // The speaker's id travels as a string here, while the report button's info above holds it
        // as a number.
        EXPECT_EQ(body.toObject().value("speakQvzStudentId").toString(), QStringLiteral("8"));
        EXPECT_EQ(body.toObject().value("logId").toString(), QStringLiteral("handLogId-v"));
    }
    EXPECT_EQ(total, 9);

    // The camera goes off and on, then the teammate leaves.
    mate->setEnableVideo(false);
    // The camera tile's panel and the video tile take turns: whenever one is shown, the other is
    // hidden.
    EXPECT_TRUE(panel->cameraTile()->panel()->isVisible());
    EXPECT_FALSE(panel->videoTile()->isVisible());
    mate->setEnableVideo(true);
    EXPECT_FALSE(panel->cameraTile()->panel()->isVisible());
    EXPECT_TRUE(panel->videoTile()->isVisible());
    // Leaving keeps the tip but replaces the video with the camera tile's text. The toast uses the
    // full name, not the shortened one of the waiting label.
    mate->setOnline(false);
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "队友被选中啦"));
    EXPECT_TRUE(panel->cameraTile()->textLabel()->isVisible());
    EXPECT_EQ(panel->cameraTile()->textLabel()->text(), QStringLiteral("已离场"));
    EXPECT_FALSE(panel->videoTile()->isVisible());
    EXPECT_EQ(toast(), QStringLiteral("王小二同学已退出直播间"));

    // The speech ends: the curtain closes to "等待中…" and the likes stop.
    QSignalSpy closed(panel, &GroupHandsUpWidget::closeCurtainFinished);
    // With both arguments true the panel goes back to hands-up by way of the closing curtain. The
    // tip and the waiting label change at once; the signal and the return to page 0 come when the
    // closing animation has played out.
    panel->setHandsUpEnabled(true, true, 0, nullptr);
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "发言结束"));
    EXPECT_EQ(panel->waitingLabel()->text(), QStringLiteral("等待中"));
    EXPECT_TRUE(panel->reportButton()->info().isEmpty());
    EXPECT_EQ(panel->curtain()->stack()->currentIndex(), 2);
    playToEnd(panel->curtain()->closingAnimation());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(panel->curtain()->stack()->currentIndex(), 0);
    EXPECT_FALSE(likes->reportTimer().isActive());
    EXPECT_FALSE(panel->videoTile()->isVisible());
    EXPECT_TRUE(panel->handsUpButton()->isVisible());
    // The former speaker no longer feeds the panel.
    mate->setOnline(true);
    EXPECT_FALSE(panel->videoTile()->isVisible());
}

// Counterpart of the teammate's speech: after the countdown the local speaker gets the microphone
// where a teammate gets likes, and the like timer never starts. The speech also begins without a
// hands-up call before it.
TEST_F(GroupHandsUpWidgetTest, TheLocalSpeakerGetsTheMicrophoneAndNoReportButton)
{
    auto local = member(true, QStringLiteral("李雷"));
    panel->setHandsUpEnabled(false, true, 0, local.get());
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "恭喜你被选中了"));
    EXPECT_EQ(panel->waitingLabel()->text(), QStringLiteral("李雷"));
    finishCountdown();
    EXPECT_TRUE(panel->microphoneAnimation()->isVisible());
    EXPECT_FALSE(panel->likeCounter()->isVisible());
    EXPECT_FALSE(panel->likeCounter()->reportTimer().isActive());

    // The same press that brings up the report button over a teammate's video.
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, panel->curtain()->geometry().center());
    EXPECT_FALSE(panel->reportButton()->isVisible());

    // Loud enough (10 and more) starts the microphone animation once.
    panel->microphoneAnimation()->stop();
    panel->microphoneAnimationFinished();
    local->updateVolume(9, 1, 1);
    EXPECT_TRUE(panel->isMicIdle());
    local->updateVolume(10, 1, 1);
    EXPECT_FALSE(panel->isMicIdle());
    EXPECT_EQ(panel->microphoneAnimation()->state(), QMovie::Running);
    // When the animation runs out the panel is idle again and ready for the next loud moment.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->isMicIdle(); }, 10000));

    // The tutor ends the speech: the tutor's words stay while the curtain
    // closes, then the speech-ended tip.
    panel->speakEndedByTutor();
    EXPECT_EQ(panel->tip()->text(), QStringLiteral("学习师结束了你的发言"));
    // In the teammate's test this call sets the speech-ended tip at once. After
    // speakEndedByTutor() that tip has to wait until the curtain is closed.
    panel->setHandsUpEnabled(true, true, 0, nullptr);
    EXPECT_EQ(panel->tip()->text(), QStringLiteral("学习师结束了你的发言"));
    playToEnd(panel->curtain()->closingAnimation());
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "发言结束"));
}

TEST_F(GroupHandsUpWidgetTest, TheTutorEndsATeammatesSpeech)
{
    auto mate = member(false);
    panel->setHandsUpEnabled(false, true, 0, mate.get());
    panel->speakEndedByTutor();
    EXPECT_EQ(panel->tip()->text(), QStringLiteral("学习师结束了ta的发言"));
    EXPECT_EQ(toast(), QStringLiteral("学习师结束了ta的发言"));
    EXPECT_TRUE(panel->isEndedByTutor());
    // The mark is cleared by the call itself, before the curtain has finished closing, so it can't
    // carry over into the next speech.
    panel->setHandsUpEnabled(true, true, 0, nullptr);
    EXPECT_FALSE(panel->isEndedByTutor());
}

TEST_F(GroupHandsUpWidgetTest, AnOfflineTeammateIsAnnouncedWhenChosen)
{
    auto mate = member(false, QStringLiteral("韩梅梅"));
    // The teammate is offline before being bound, so no change of state reaches the panel. It has
    // to read the state when the speech starts.
    mate->setOnline(false);
    panel->setHandsUpEnabled(false, true, 0, mate.get());
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "队友被选中啦"));
    EXPECT_TRUE(panel->cameraTile()->textLabel()->isVisible());
    EXPECT_FALSE(panel->videoTile()->isVisible());
    EXPECT_EQ(toast(), QStringLiteral("韩梅梅已退出直播间"));
}

TEST_F(GroupHandsUpWidgetTest, NamesAreCutByTheirLocalEightBitLengthAndShownAsPlainText)
{
    struct Case
    {
        const char *name;
        const char *shown;
    };
    // The rows fit a limit of eight bytes with two bytes to a Chinese character, as in GBK. 张三李四
    // makes 8, so it gets dots although all four characters are kept; 张三李 makes 6 and stays whole.
    // abcdefgh makes 8 and is cut to abcd..., abcdefg makes 7 and stays. The markup row must
    // appear letter for letter.
    const Case cases[] = {{"张三李四", "张三李四..."}, {"张三李", "张三李"},    {"abcdefgh", "abcd..."},
                          {"abcdefg", "abcdefg"},      {"<b>x</b>", "<b>x..."}, {"", ""}};
    for (const Case &c : cases) {
        auto mate = member(false, QString::fromUtf8(c.name));
        panel->setHandsUpEnabled(false, true, 0, mate.get());
        EXPECT_EQ(panel->waitingLabel()->text(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(testsupport::shownToolTip(panel->waitingLabel()->toolTip()), QString::fromUtf8(c.name)) << c.name;
        EXPECT_TRUE(testsupport::labelsShowingMarkup(panel->waitingLabel()).isEmpty()) << c.name;
        // Ends the speech while this row's teammate still exists.
        panel->setHandsUpEnabled(true, true, 0, nullptr);
    }
}

TEST_F(GroupHandsUpWidgetTest, TheVideoAreaKeepsFourToThreeInWideAndNarrowPanels)
{
    panel->showPanel(false); // shown at once: no slide-in positions
    const int tipH = panel->tip()->height();
    const int micH = panel->microphoneAnimation()->height();
    struct Case
    {
        QSize panel;
        QSize area;
    };
    // In the wide panel the height decides: at most 600 high gives at most 800 wide, which fits
    // into 1000. In the narrow one the width decides: 300 * 3 / 4 = 225. Multiplying before
    // dividing matters with integers, as 4 / 3 alone would be 1.
    const Case cases[] = {{QSize(1000, 600), QSize((600 - tipH - micH) * 4 / 3, 600 - tipH - micH)},
                          {QSize(300, 600), QSize(300, 225)}};
    for (const Case &c : cases) {
        panel->resize(c.panel);
        const int W = c.panel.width();
        EXPECT_EQ(panel->videoTile()->geometry(), QRect(QPoint((W - c.area.width()) / 2, tipH), c.area));
        EXPECT_EQ(panel->curtain()->geometry(), panel->videoTile()->geometry());
        EXPECT_EQ(panel->reportButton()->geometry(), panel->videoTile()->geometry());
        EXPECT_EQ(panel->cameraTile()->geometry(), panel->videoTile()->geometry());
        // Measured inside the video area, not the panel, so the tip's height is left out. The
        // narrow panel gives x = (300 - 140) / 2 = 80 and y = 225 - 23 - 9 = 193.
        EXPECT_EQ(panel->waitingLabel()->pos(), QPoint((c.area.width() - 140) / 2, c.area.height() - 23 - 9));
        // Bottom edge of the video area in panel coordinates. The button is centred in the space
        // between it and the panel's lower edge.
        const int top = c.area.height() + tipH;
        HandsUpWidget *button = panel->handsUpButton();
        EXPECT_EQ(button->pos(), QPoint((W - button->width()) / 2, top + (600 - top - button->height()) / 2));
        EXPECT_EQ(panel->tip()->pos(), QPoint((W - panel->tip()->width()) / 2, 0));
    }
}

TEST_F(GroupHandsUpWidgetTest, ThePanelSlidesInCurtainFirstThenTip)
{
    auto local = member(true);
    panel->setHandsUpEnabled(true, false, 0, local.get());
    panel->showPanel(true);
    EXPECT_FALSE(panel->tip()->isVisible());
    QPropertyAnimation *curtain = panel->curtainSlide();
    ASSERT_EQ(curtain->state(), QAbstractAnimation::Running);
    // The curtain starts just outside the right edge and ends centred below the tip's height,
    // although the tip isn't visible yet.
    EXPECT_EQ(curtain->startValue().toRect().x(), panel->width());
    EXPECT_EQ(curtain->endValue().toRect(),
              QRect(QPoint((panel->width() - panel->curtain()->width()) / 2, panel->tip()->height()),
                    panel->curtain()->size()));
    // Jumping to the end finishes the slide, and that finish is what shows the tip and starts its
    // own slide.
    curtain->setCurrentTime(curtain->totalDuration());
    EXPECT_TRUE(panel->tip()->isVisible());
    ASSERT_EQ(panel->tipSlide()->state(), QAbstractAnimation::Running);
    panel->tipSlide()->setCurrentTime(panel->tipSlide()->totalDuration());
    EXPECT_EQ(panel->tip()->y(), 0);

    // Without animation the tip is there at once and the curtain's slide is at rest.
    panel->showPanel(false);
    EXPECT_TRUE(panel->tip()->isVisible());
    EXPECT_EQ(panel->curtainSlide()->state(), QAbstractAnimation::Stopped);
}

TEST_F(GroupHandsUpWidgetTest, NobodyRaisedTipOnlyForNoMemberOrAnAudibleLocalStudent)
{
    const QString nobody = QStringLiteral("暂无人举手,快积极举手吧");
    panel->setHandsUpEnabled(true, false, 0, nullptr);
    // The text passed in has no effect; the tip is the fixed sentence in this case and with an
    // empty string below.
    panel->updateHandsUpTip(QStringLiteral("ignored"));
    EXPECT_EQ(panel->tip()->text(), nobody);

    auto local = member(true);
    panel->setHandsUpEnabled(true, false, 0, local.get());
    panel->updateHandsUpTip(QString());
    EXPECT_EQ(panel->tip()->text(), nobody);

    auto mate = member(false);
    panel->setHandsUpEnabled(false, true, 0, mate.get());
    // While a teammate is speaking the call must leave the tip as it is.
    panel->updateHandsUpTip(QString());
    EXPECT_EQ(panel->tip()->text(), span("#FF8002", "队友被选中啦"));
}

TEST_F(GroupHandsUpWidgetTest, AMemberOrThePanelGoingAwayMidSpeechEndsCleanly)
{
    auto mate = member(false);
    panel->setHandsUpEnabled(false, true, 0, mate.get());
    // Brings up the report button and starts its hide timer, so the teammate vanishes with both in
    // use.
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, panel->curtain()->geometry().center());
    mate.reset(); // the controller drops the member while it is bound
    EXPECT_EQ(panel->boundMember(), nullptr);
    // From here to the end of the speech each call runs with no bound member. There is nothing to
    // compare: getting through without a crash is the check.
    panel->praiseCountAdd(3);
    panel->studentHandsUp();
    panel->speakEndedByTutor();
    finishCountdown();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, panel->curtain()->geometry().center());
    panel->setHandsUpEnabled(true, true, 0, nullptr);

    // The panel deleted while its curtain and report chain are under way.
    auto other = member(false);
    panel->setHandsUpEnabled(false, true, 0, other.get());
    // Watches the server side's operator, which outlives the panel, so the reply can still be seen
    // after the panel is gone.
    QSignalSpy replies(server().operatorObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    panel->reportButton()->onReportBtnClicked();
    ASSERT_TRUE(panel->reportButton()->isCheckPending());
    // Deleted while the check request is pending. The model's change and the late reply that
    // follow must not reach the deleted panel.
    delete panel;
    // TearDown deletes this pointer again, which is harmless only for nullptr.
    panel = nullptr;
    other->setOnline(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return replies.count() > 0; }));
}

} // namespace
