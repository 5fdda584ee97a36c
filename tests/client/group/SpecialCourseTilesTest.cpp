// The special-course tiles with real participant models: the camera tile
// drives the local camera and microphone through the SDK bridge only while
// the tutor is in class and the device exists, asks for the right to speak,
// follows the member's audio state and shows its control bar for a while;
// the teammate tile shows its member's state, name and speaking ring. Both
// skins.
#include "SpecialCourseTestSupport.h"

#include "lesson/KWOOpenGLWidget.h"
#include "group/SpecialCourseCameraTile.h"
#include "group/SpecialCourseTeammateTile.h"
#include "lesson/VideoUser.h"

#include <LogCapture.h>
#include <QtTestHelpers.h>

#include "rtcsim/RtcSimControl.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace specialtest;
using testsupport::LogCapture;
using testsupport::waitUntil;

namespace {

void unplugAll(int kind)
{
    for (const rtcsim::Device &device : rtcsim::control::devices(kind))
        rtcsim::control::unplugDevice(kind, device.id);
}

// The devices a test wants: microphones are kind 0, cameras kind 2.
void setDevices(bool camera, bool microphone)
{
    // The reset comes first and brings back devices that an earlier case unplugged; with both
    // flags true it is the whole job.
    rtcsim::control::reset();
    if (!camera)
        unplugAll(2);
    if (!microphone)
        unplugAll(0);
}

// The simulated devices are shared by the whole test program, so the fixture puts them into a
// known state before a test and resets them after it.
class CameraTile : public ::testing::TestWithParam<Skin>
{
protected:
    void SetUp() override { setDevices(true, true); }
    void TearDown() override { rtcsim::control::reset(); }

    // A click on the tile brings up the bar; then a click on the button.
    void clickThroughBar(SpecialCourseCameraTile &tile, QPushButton *button)
    {
        // Only the release is sent, straight to the tile and not to a child under that point, so
        // the tile has to react to the release itself.
        QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // isVisible() is true only when the parents are visible as well, so a test must show the
        // tile before it calls this helper. A failed ASSERT leaves the helper, not the calling
        // test.
        ASSERT_TRUE(tile.controlBar()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// The state of the controls at one moment. A checked button means the device is closed, and its
// picture names what a click would do: checked goes with "openCamera", unchecked with
// "closeCamera". Page 1 is the video, page 0 the placeholder.
struct Look
{
    bool cameraChecked;
    const char *cameraPicture;
    bool microphoneChecked;
    const char *microphonePicture;
    bool iconEnabled;
    int page;
};

// The text in what is added to a failure, so that a look compared several times in one test can be
// told apart.
void expectLook(const SpecialCourseCameraTile &tile, const Look &look, const std::string &what)
{
    EXPECT_EQ(tile.cameraButton()->isChecked(), look.cameraChecked) << what;
    EXPECT_EQ(pictureOf(tile.cameraButton()), look.cameraPicture) << what;
    EXPECT_EQ(tile.microphoneButton()->isChecked(), look.microphoneChecked) << what;
    EXPECT_EQ(pictureOf(tile.microphoneButton()), look.microphonePicture) << what;
    EXPECT_EQ(tile.microphoneIcon()->isEnabled(), look.iconEnabled) << what;
    EXPECT_EQ(tile.videoPage(), look.page) << what;
}

TEST_P(CameraTile, BindingFollowsTheDevicesTheClassAndThePermission)
{
    struct Case
    {
        const char *name;
        bool camera, microphone, inClass, maySpeak;
        Look look;
        QStringList calls;
    };
    // The first argument of a mute call is true for closing. Binding sends a call for the
    // microphone and none for the camera, even where the camera opens. Without devices nothing is
    // sent, yet the page is still the video one, because the page follows the class and not the
    // device.
    const Case cases[] = {
        {"in class, may speak",
         true,
         true,
         true,
         true,
         {false, "closeCamera", false, "closeMicrophone", true, 1},
         {"MuteLocalAudioStream false false"}},
        {"in class, may not speak",
         true,
         true,
         true,
         false,
         {false, "closeCamera", true, "openMicrophone", false, 1},
         {"MuteLocalAudioStream true false"}},
        {"before class",
         true,
         true,
         false,
         true,
         {true, "openCamera", true, "openMicrophone", false, 0},
         {"MuteLocalAudioStream true false"}},
        {"no devices", false, false, true, true, {true, "openCamera", true, "openMicrophone", false, 1}, {}},
    };
    for (const Case &c : cases) {
        // The devices are set before the tile is made, so the tile finds them in this state from
        // the start.
        setDevices(c.camera, c.microphone);
        auto tile = makeCameraTile(GetParam());
        auto member = makeMember({"7", "小明", "", true, true, c.maySpeak});
        // The class state is set before the binding, so the tile has to read it from the member
        // when bound; no later announcement helps it.
        member->setTutorTakeLessons(c.inClass);
        // Capturing starts after the member is prepared, so the log holds what the binding itself
        // sends.
        LogCapture log;
        tile->setVideoUser(member.get());
        expectLook(*tile, c.look, c.name);
        EXPECT_EQ(muteCalls(log), c.calls) << c.name;
        EXPECT_EQ(tile->videoSurface()->videoUser(), member.get());

        // Unbound, the member's announcements no longer reach the tile.
        tile->setVideoUser(nullptr);
        EXPECT_EQ(tile->videoSurface()->videoUser(), nullptr);
        log.clear();
        // Both values are turned round, so a tile that was still listening would have to change
        // its look or send a call.
        member->setTutorTakeLessons(!c.inClass);
        member->setEnableAudio(!c.maySpeak, false);
        EXPECT_TRUE(muteCalls(log).isEmpty()) << c.name;
        expectLook(*tile, c.look, c.name);
    }
}

TEST_P(CameraTile, BeforeClassTheButtonsRefuseAndKeepTheirLookUntilTheTutorStarts)
{
    auto tile = makeCameraTile(GetParam());
    tile->show();
    auto member = makeMember({"7", "小明", "", true, true, true});
    tile->setVideoUser(member.get());
    // The member may speak and both devices exist, yet everything is closed: the class not having
    // started outweighs the rest.
    const Look before{true, "openCamera", true, "openMicrophone", false, 0};
    expectLook(*tile, before, "bound");

    QSignalSpy toasts(tile.get(), &SpecialCourseCameraTile::signalShowToast);
    QSignalSpy asks(tile.get(), &SpecialCourseCameraTile::signalMicrophoneOpened);
    LogCapture log;
    clickThroughBar(*tile, tile->cameraButton());
    clickThroughBar(*tile, tile->microphoneButton());
    // An ASSERT, because the loop below would pass without checking anything if no toast had come.
    ASSERT_EQ(toasts.count(), 2);
    for (const QList<QVariant> &toast : toasts)
        EXPECT_EQ(toast.at(0).toString(), QStringLiteral("老师还未上课，请耐心等待哦~"));
    // The refusal comes before the request for the right to speak, so no request goes out.
    EXPECT_EQ(asks.count(), 0);
    expectLook(*tile, before, "refused");
    EXPECT_TRUE(muteCalls(log).isEmpty());
    EXPECT_FALSE(tile->controlBar()->isVisible()) << "a button click hides the bar";

    // The tutor starts: the camera opens and the video shows; the student
    // may speak, so the microphone opens too.
    log.clear();
    // The tile is bound now and follows the announcement without being bound again.
    member->setTutorTakeLessons(true);
    expectLook(*tile, {false, "closeCamera", false, "closeMicrophone", true, 1}, "class started");
    // The order counts in this comparison: the camera call comes before the microphone call.
    EXPECT_EQ(muteCalls(log), (QStringList{"MuteLocalVideoStream false false", "MuteLocalAudioStream false false"}));
    EXPECT_TRUE(member->getAssistantRoomLiveStatus());

    // Closing the camera in class goes through to the bridge.
    log.clear();
    clickThroughBar(*tile, tile->cameraButton());
    // The microphone keeps its state; the camera button alone moves the page back to 0.
    expectLook(*tile, {true, "openCamera", false, "closeMicrophone", true, 0}, "camera closed");
    EXPECT_EQ(muteCalls(log), QStringList{"MuteLocalVideoStream true false"});

    // The class ends: camera and microphone close.
    log.clear();
    member->setTutorTakeLessons(false);
    expectLook(*tile, before, "class over");
    // The camera was already closed by the click above, and the close call is still sent again
    // along with the one for the microphone.
    EXPECT_EQ(muteCalls(log), (QStringList{"MuteLocalVideoStream true false", "MuteLocalAudioStream true false"}));
    EXPECT_FALSE(member->getAssistantRoomLiveStatus());
}

TEST_P(CameraTile, MissingDevicesAreToldAndNothingIsSent)
{
    // Replaces the state made by SetUp, in which both devices are plugged in.
    setDevices(false, false);
    auto tile = makeCameraTile(GetParam());
    tile->show();
    auto member = makeMember({"7", "小明", "", true, true, true});
    // With the class running, the missing device is the reason for the refusal and not the tutor,
    // so the toasts differ from those before class.
    member->setTutorTakeLessons(true);
    tile->setVideoUser(member.get());
    QSignalSpy toasts(tile.get(), &SpecialCourseCameraTile::signalShowToast);
    LogCapture log;
    clickThroughBar(*tile, tile->cameraButton());
    clickThroughBar(*tile, tile->microphoneButton());
    ASSERT_EQ(toasts.count(), 2);
    EXPECT_EQ(toasts.at(0).at(0).toString(), QStringLiteral("未检测到摄像头设备"));
    EXPECT_EQ(toasts.at(1).at(0).toString(), QStringLiteral("未检测到麦克风设备"));
    // A checkable button flips on a click, so a button that is still checked shows that the
    // refused click had no lasting effect.
    EXPECT_TRUE(tile->cameraButton()->isChecked());
    EXPECT_TRUE(tile->microphoneButton()->isChecked());
    EXPECT_TRUE(muteCalls(log).isEmpty());
}

TEST_P(CameraTile, TheMicrophoneAsksForTheRightToSpeakAndOpensWhenItIsGiven)
{
    auto tile = makeCameraTile(GetParam());
    tile->show();
    auto member = makeMember({"7", "小明", "", true, true, false});
    member->setTutorTakeLessons(true);
    tile->setVideoUser(member.get());
    QSignalSpy asks(tile.get(), &SpecialCourseCameraTile::signalMicrophoneOpened);
    LogCapture log;
    // A request does not open the microphone, so the second click meets the same state as the
    // first and asks again.
    clickThroughBar(*tile, tile->microphoneButton());
    clickThroughBar(*tile, tile->microphoneButton());
    EXPECT_EQ(asks.count(), 2) << "one request per click";
    EXPECT_TRUE(muteCalls(log).isEmpty());

    // The teacher's own switch (bTeacher true) is not the answer.
    member->setEnableAudio(true, true);
    EXPECT_TRUE(muteCalls(log).isEmpty());
    EXPECT_FALSE(tile->microphoneIcon()->isEnabled());

    // The approval: the controller re-announces the permission.
    member->setEnableAudio(true, false);
    EXPECT_FALSE(tile->microphoneButton()->isChecked());
    EXPECT_EQ(pictureOf(tile->microphoneButton()), "closeMicrophone");
    EXPECT_TRUE(tile->microphoneIcon()->isEnabled());
    EXPECT_TRUE(member->getAssistantRoomLiveStatus());
    EXPECT_EQ(muteCalls(log), QStringList{"MuteLocalAudioStream false false"});

    // Now a click closes and opens the microphone itself.
    log.clear();
    // With the right to speak given, a click goes to the bridge and no longer raises a request,
    // which is why the count of requests is still 2 at the end. The live status of the member
    // moves along with the microphone.
    clickThroughBar(*tile, tile->microphoneButton());
    EXPECT_EQ(pictureOf(tile->microphoneButton()), "openMicrophone");
    EXPECT_FALSE(tile->microphoneIcon()->isEnabled());
    EXPECT_FALSE(member->getAssistantRoomLiveStatus());
    clickThroughBar(*tile, tile->microphoneButton());
    EXPECT_TRUE(tile->microphoneIcon()->isEnabled());
    EXPECT_EQ(muteCalls(log), (QStringList{"MuteLocalAudioStream true false", "MuteLocalAudioStream false false"}));
    EXPECT_EQ(asks.count(), 2);
}

TEST_P(CameraTile, TheControlBarComesWithAClickAndGoesAfterItsTime)
{
    auto tile = makeCameraTile(GetParam());
    tile->show();
    EXPECT_FALSE(tile->controlBar()->isVisible()) << "hidden by the first show";
    // The usual time is 3 seconds; it is checked here before the test shortens it.
    EXPECT_EQ(tile->hideTimer()->interval(), 3000);

    // Unbound (a replay): a click shows nothing.
    QTest::mouseRelease(tile.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(tile->controlBar()->isVisible());

    auto member = makeMember({"7", "小明", "", true});
    tile->setVideoUser(member.get());
    // The tile is bound and shown, so the room's hold on the video is the one thing that can keep
    // the bar away here.
    member->setVideoMutedByRoom(true);
    QTest::mouseRelease(tile.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(tile->controlBar()->isVisible()) << "not while the room holds the video closed";

    member->setVideoMutedByRoom(false);
    // Shortened before the click, because the click starts the timer. The 5000 below is an upper
    // limit for a slow machine, not the expected time.
    tile->hideTimer()->setInterval(30);
    QTest::mouseRelease(tile.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(tile->controlBar()->isVisible());
    EXPECT_TRUE(tile->hideTimer()->isActive());
    // isHidden() asks whether the bar itself was hidden, so a hidden parent could not make this
    // pass.
    ASSERT_TRUE(waitUntil([&] { return tile->controlBar()->isHidden(); }, 5000));
    EXPECT_FALSE(tile->hideTimer()->isActive());

    // The member goes away while bound: the tile is unbound and clicks only
    // hide the bar.
    member.reset();
    // Nobody called setVideoUser(nullptr); the tile has to notice the destruction itself and must
    // not keep the old pointer.
    EXPECT_EQ(tile->videoUser(), nullptr);
    QTest::mouseRelease(tile.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(tile->controlBar()->isVisible());
    // click() works on a button whose bar is hidden, so this reaches the handlers with no member
    // bound.
    tile->cameraButton()->click();
    tile->microphoneButton()->click();
    EXPECT_FALSE(tile->controlBar()->isVisible());
}

TEST_P(CameraTile, TheVideoFollowsTheTileWidthAndTheIconLiesOverIt)
{
    auto tile = makeCameraTile(GetParam());
    tile->resize(400, 300);
    tile->show();
    // The size is waited for, since it may settle only once events have been handled.
    ASSERT_TRUE(waitUntil([&] { return tile->videoContainer()->size() == QSize(400, 300); }, 2000));
    EXPECT_EQ(tile->videoSurface()->size(), QSize(400, 300));
    // Both sizes are 4:3, as 400 * 3 / 4 = 300 and 300 * 3 / 4 = 225, so the video is expected to
    // fill the tile exactly.
    tile->resize(300, 225);
    ASSERT_TRUE(waitUntil([&] { return tile->videoContainer()->size() == QSize(300, 225); }, 2000))
        << "the tile can also grow narrower";

    // The bar on top, the microphone icon over the video.
    tile->controlBar()->hide();
    // childAt() returns the topmost visible child at a point, which makes it a test of the
    // stacking order. The bar is hidden first because it would cover the icon.
    const QPoint corner = tile->microphoneIcon()->mapTo(tile.get(), QPoint(12, 12));
    EXPECT_EQ(tile->childAt(corner), tile->microphoneIcon());
    tile->controlBar()->show();
    // The point may hit the bar itself or one of the widgets on it; both show that the bar lies
    // above the icon.
    EXPECT_TRUE(tile->controlBar()->isAncestorOf(tile->childAt(corner)) || tile->childAt(corner) == tile->controlBar());

    // A replay shows the placeholder without the icon.
    tile->setVideoPage(0);
    EXPECT_EQ(tile->videoPage(), 0);
    EXPECT_FALSE(tile->microphoneOverlay()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(BothSkins, CameraTile, ::testing::Values(Skin::Normal, Skin::Cartoon));

// Needs no device setup, as these tests look at the page, name, volume and ring of a tile.
class TeammateTile : public ::testing::TestWithParam<Skin>
{
};

TEST_P(TeammateTile, PagesFollowTheMember)
{
    auto tile = makeTeammateTile(GetParam());
    tile->resize(200, 80);
    tile->show();
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::FreePage);
    EXPECT_EQ(tile->videoUser(), nullptr);

    // The name carries markup on purpose: it must come back unchanged and be shown as plain text,
    // not as bold type.
    auto member = makeMember({"8", "<b>小红</b>", ""});
    tile->setVideoUser(member.get());
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::MemberPage);
    EXPECT_EQ(tile->studentName(), QStringLiteral("<b>小红</b>"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(tile.get()).isEmpty());

    struct Step
    {
        bool online;
        int page;
    };
    // Page 0 is the member page and 2 the page of one who has left. Going off, on and off again
    // tests both directions and ends off line for the steps below.
    for (const Step &step : {Step{false, SpecialCourseTeammateTile::LeftPage}, Step{true, 0}, Step{false, 2}}) {
        member->setOnline(step.online);
        EXPECT_EQ(tile->page(), step.page) << step.online;
    }
    tile->setVideoUser(nullptr);
    // The member is still off line here, so an unbound tile must become free and not stay on the
    // page for one who has left.
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::FreePage);

    // Bound while off line: "已离场"; the member going away frees the tile.
    tile->setVideoUser(member.get());
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::LeftPage);
    member.reset();
    EXPECT_EQ(tile->videoUser(), nullptr);
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::FreePage);
}

TEST_P(TeammateTile, TheRingShowsWhileTheVolumeIsAtTenOrMore)
{
    auto tile = makeTeammateTile(GetParam());
    auto member = makeMember({"8", "小红", ""});
    tile->setVideoUser(member.get());
    // The ring has no widget of its own to ask; it is recognised by its colour in the frame's
    // style sheet.
    auto ringed = [&] { return tile->avatarFrame()->styleSheet().contains("#1ED278"); };
    struct Step
    {
        int volume;
        bool ring;
    };
    // The steps cross the limit both ways: 12 to 15 keeps the ring, 8 removes it and 10 itself
    // brings it back. Volumes below the limit are stored too.
    for (const Step &step : {Step{5, false}, Step{12, true}, Step{15, true}, Step{8, false}, Step{10, true}}) {
        member->updateVolume(step.volume, 1, 1);
        EXPECT_EQ(ringed(), step.ring) << step.volume;
        EXPECT_EQ(tile->lastVolume(), step.volume);
    }
    // Binding again: the cartoon skin forgets the volume (and its ring), the
    // normal skin keeps both.
    tile->setVideoUser(member.get());
    // The last step left a volume of 10 with a ring, so the normal skin still has both, while the
    // cartoon skin is back at 0 without one.
    const bool keeps = GetParam() == Skin::Normal;
    EXPECT_EQ(tile->lastVolume(), keeps ? 10 : 0);
    EXPECT_EQ(ringed(), keeps);

    // Off line, reports are ignored.
    member->setOnline(false);
    member->updateVolume(30, 1, 1);
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::LeftPage);
    // Had the report of 30 been taken, it would replace the 10 or 0 left by the second binding.
    EXPECT_EQ(tile->lastVolume(), keeps ? 10 : 0);
}

TEST_P(TeammateTile, ALongNameIsCutToFitBesideTheAvatar)
{
    auto tile = makeTeammateTile(GetParam());
    tile->resize(160, 80);
    tile->show();
    const QString name = QStringLiteral("欧阳娜娜同学的名字特别特别长");
    // Fills the tile from a list entry alone; no member is bound in this test.
    tile->setStudentInfo(QJsonObject{{"studentName", name}});
    EXPECT_TRUE(tile->hasListEntry());
    EXPECT_EQ(tile->page(), SpecialCourseTeammateTile::MemberPage);
    const QString shown = tile->nameLabel()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    QFont font = tile->nameLabel()->font();
    font.setPixelSize(18);
    // The text is measured at 18 pixels rather than at the size the label's font reports. It has
    // to fit what is left of the 160 after the avatar and 15 more pixels.
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), 160 - tile->avatarFrame()->width() - 15);

    tile->resize(900, 80);
    // The full name returns, so the cut has to be made from the stored name and not from the text
    // already shortened.
    EXPECT_EQ(tile->nameLabel()->text(), name);
    tile->clearListEntry();
    EXPECT_FALSE(tile->hasListEntry());
    EXPECT_EQ(tile->studentName(), name) << "the name stays until the tile is taken again";
}

INSTANTIATE_TEST_SUITE_P(BothSkins, TeammateTile, ::testing::Values(Skin::Normal, Skin::Cartoon));

} // namespace
