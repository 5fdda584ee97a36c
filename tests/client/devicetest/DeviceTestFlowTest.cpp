// The device test window over the stand-in devices: the permission boxes,
// the whole pass flow, saved choices, device picks, test again, closing.
#include "DeviceTestFixture.h"

#include <QtTestHelpers.h>
#include "devicetest/VoiceProgressBar.h"
#include "devicetest/deviceChangeWidget.h"
#include "devicetest/deviceComobox.h"
#include "devicetest/deviceListWidet.h"
#include "devicetest/deviceListWigetItem.h"
#include "devicetest/deviceWidget.h"
#include "devicetest/testTitleWidget.h"
#include "devicetest/voiceProcessor.h"
#include "shell/AppSettings.h"
#include "shell/KWOProgramObjects.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>

#include <calyx/CSDKManager.h>
#include <rtcsim/RtcSimControl.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

using testsupport::waitUntil;

namespace {

// These kinds number the simulator's devices, and they are not the tab order: the tabs run camera
// 0, speaker 1, microphone 2.
const int kMic = 0, kSpeaker = 1, kCamera = 2;

// Sends the press and release straight to the row's widget, so the popup need not be open. Rows
// count from 0 in the order they were added.
void pickRow(deviceComobox *box, int row)
{
    deviceListWigetItem *item = box->popup()->rowWidget(row);
    ASSERT_NE(item, nullptr);
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
}

} // namespace

// Walks the whole flow with every check passed. Each positive answer marks its tab and opens the
// next page, from 0 up to 4.
TEST_F(DeviceTestFlow, AllChecksPassWithTheStandInDevices)
{
    deviceChangeWidget *pages = window->pages();
    deviceWidget *tabs = window->tabs();
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(tabs->selectedTab().isEmpty());

    // Two answers serve three checks: the camera and the microphone each raise a box, the speaker
    // none.
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    // Fatal on purpose, since at(0) on an empty list would abort the whole test program.
    ASSERT_EQ(boxTexts.size(), 1);
    EXPECT_EQ(boxTexts.at(0), QStringLiteral("\"青禾\"想要访问摄像头|取消|允许"));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(tabs->selectedTab(), QStringLiteral("cameraPage"));
    EXPECT_EQ(pages->cameraBox()->text(), QStringLiteral("Built-in Camera"));
    EXPECT_EQ(journalCount("startCameraDeviceTest view=1"), 1);

    click(QStringLiteral("看得见"));
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(tabs->selectedTab(), QStringLiteral("speakerPage"));
    EXPECT_EQ(tabs->markState(0), QStringLiteral("success"));
    EXPECT_EQ(pages->speakerBox()->text(), QStringLiteral("Built-in Speaker"));
    // The question whether the sound was heard appears only once it has been started; until then
    // the play button stands alone.
    EXPECT_EQ(button(QStringLiteral("听得见")), nullptr);

    click(QStringLiteral("播放音频"));
    // The path is relative to the working folder, which is why SetUp copies the sound into the
    // temporary folder and makes that folder current.
    EXPECT_EQ(journalCount("startSpeakerDeviceTest path=./Speaker_Test_Audio.mp3"), 1);
    EXPECT_EQ(button(QStringLiteral("播放音频")), nullptr);
    ASSERT_NE(button(QStringLiteral("听得见")), nullptr);
    ASSERT_NE(button(QStringLiteral("听不见")), nullptr);

    click(QStringLiteral("听得见"));
    ASSERT_EQ(boxTexts.size(), 2);
    EXPECT_EQ(boxTexts.at(1), QStringLiteral("\"青禾\"想要访问麦克风|取消|允许"));
    EXPECT_EQ(page(), 3);
    EXPECT_EQ(tabs->markState(1), QStringLiteral("success"));
    EXPECT_EQ(pages->micBox()->text(), QStringLiteral("Built-in Microphone"));
    // The stand-in microphone reports 60 at full volume.
    EXPECT_TRUE(waitUntil([&] { return pages->levelBar()->value() == 60.0f; })) << "the level bar does not move";

    click(QStringLiteral("有波动"));
    EXPECT_EQ(page(), 4);
    EXPECT_TRUE(tabs->selectedTab().isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->markState(i), QStringLiteral("success")) << i;
    // Labels of the other pages are children of the window too, so the text counts only where it
    // is visible.
    bool shown = false;
    for (QLabel *l : window->findChildren<QLabel *>())
        shown = shown || (l->isVisible() && l->text() == QStringLiteral("设备检测全部通过,快去听课吧~"));
    EXPECT_TRUE(shown);
    EXPECT_GE(journalCount("stopMicDeviceTest"), 1);

    // No device was picked by hand here, yet each opened check has stored the id of the device it
    // showed.
    EXPECT_EQ(stored(QStringLiteral("Device/CameraId")), QStringLiteral("cam-1"));
    EXPECT_EQ(stored(QStringLiteral("Device/PlaybackId")), QStringLiteral("spk-1"));
    EXPECT_EQ(stored(QStringLiteral("Device/MicId")), QStringLiteral("mic-1"));

    // This button only hides the window. The object and its page live on, so a later show() comes
    // back to the result page.
    click(QStringLiteral("去听课"));
    EXPECT_FALSE(window->isVisible());
    window->show();
    EXPECT_EQ(page(), 4) << "the window opens where it was left";
}

// For each kind of device, opens its check with a saved id that is either plugged in or gone, and
// compares the name shown, the id written back and the device the bridge uses.
TEST_F(DeviceTestFlow, SavedChoiceIsShownAndWrittenBackWhileTheBridgeKeepsItsDevice)
{
    struct Case
    {
        int kind;
        const char *key;
        const char *saved;
        const char *shown;
        const char *written;
        const char *inUse; // the bridge's device, untouched by opening the check
    };
    // With "cam-gone" saved, no such camera is plugged in, so the built-in one is shown and
    // "cam-1" replaces the saved id. With "cam-usb" saved, the USB camera is shown and its id
    // stays, while the bridge still uses "cam-1".
    const Case cases[] = {
        {kCamera, "Device/CameraId", "cam-gone", "Built-in Camera", "cam-1", "cam-1"},
        {kCamera, "Device/CameraId", "cam-usb", "USB Camera", "cam-usb", "cam-1"},
        {kSpeaker, "Device/PlaybackId", "spk-gone", "Built-in Speaker", "spk-1", "spk-1"},
        {kSpeaker, "Device/PlaybackId", "spk-usb", "USB Speaker", "spk-usb", "spk-1"},
        {kMic, "Device/MicId", "mic-gone", "Built-in Microphone", "mic-1", "mic-1"},
        {kMic, "Device/MicId", "mic-usb", "USB Microphone", "mic-usb", "mic-1"},
    };
    // Both arrays are indexed by kind, so their order must follow kMic, kSpeaker, kCamera.
    const char *names[] = {"USB Microphone", "USB Speaker", "USB Camera"};
    const char *ids[] = {"mic-usb", "spk-usb", "cam-usb"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        // Starts each case with an empty journal and without the device plugged in by the case
        // before; otherwise the count of "setCurrent" lines below would cover earlier cases as
        // well.
        rtcsim::control::reset();
        rtcsim::control::plugDevice(c.kind, rtcsim::Device{ids[c.kind], names[c.kind]});
        // Must be set before the check is opened below, since that is when the saved id is
        // compared with the devices present and written back.
        KWOProgramObjects::appSettings()->setValue(QLatin1String(c.key), QString::fromLatin1(c.saved));
        // The new window is built before the assignment ends the old one, so lines the old one
        // writes on its way out fall into this case's journal. The check below counts only
        // "setCurrent" lines.
        window = std::make_unique<DeviceTestWidget>();
        window->show();
        // The speaker cases raise no box and leave this answer pending; the next call replaces the
        // list rather than adding to it.
        answerBoxes({true});
        // Turns the kind into a tab number: kCamera (2) gives tab 0, kSpeaker (1) tab 1 and kMic
        // (0) tab 2.
        const int tab = c.kind == kCamera ? 0 : c.kind == kSpeaker ? 1 : 2;
        window->tabs()->tab(tab)->click();
        deviceChangeWidget *pages = window->pages();
        deviceComobox *box = c.kind == kCamera    ? pages->cameraBox()
                             : c.kind == kSpeaker ? pages->speakerBox()
                                                  : pages->micBox();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(stored(QLatin1String(c.key)), QString::fromLatin1(c.written));
        EXPECT_EQ(journalCount("setCurrent"), 0) << "opening a check changes no device in use";
        EXPECT_EQ(rtcsim::control::currentDevice(c.kind), std::string(c.inUse));
    }
}

// A refusal still opens the camera page, but with an empty device list and no preview. It is not
// remembered, so the next click on the tab asks again.
TEST_F(DeviceTestFlow, ARefusedBoxLoadsNothingAndAsksAgainNextTime)
{
    answerBoxes({false});
    click(QStringLiteral("开始测试"));
    EXPECT_EQ(boxTexts.size(), 1);
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(window->pages()->cameraBox()->text().isEmpty());
    EXPECT_EQ(window->pages()->cameraBox()->popup()->listWidget()->count(), 0);
    EXPECT_EQ(journalCount("startCameraDeviceTest"), 0);

    answerBoxes({true});
    window->tabs()->tab(0)->click();
    EXPECT_EQ(boxTexts.size(), 2);
    EXPECT_EQ(journalCount("startCameraDeviceTest"), 1);
    // Allowed once, not asked again.
    window->tabs()->tab(0)->click();
    // The count stays at 2 because the permission given by the second box holds for this window.
    // No answer is pending any more, so a third box would find nobody to click it.
    EXPECT_EQ(boxTexts.size(), 2);
}

// Checks the order of steps inside the window: tab and page must have changed before the box comes
// up, or the user would be asked about the microphone while still looking at the speaker page.
TEST_F(DeviceTestFlow, ThePermissionBoxComesUpOverItsOwnTabAndPage)
{
    // Reached by the flow: the camera at the start, the microphone after the
    // speaker; then by a tab, after the first camera box was refused.
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    click(QStringLiteral("看得见"));
    click(QStringLiteral("播放音频"));
    click(QStringLiteral("听得见"));
    EXPECT_EQ(underBoxes, QStringList({QStringLiteral("cameraPage@1"), QStringLiteral("microphonePage@3")}));

    // A permission lasts as long as its window. The camera and the microphone were both allowed
    // above, yet the new window asks for each again.
    window.reset();
    window = std::make_unique<DeviceTestWidget>();
    window->show();
    // The list grows through the whole test, so it is emptied to compare the second window's boxes
    // alone.
    underBoxes.clear();
    answerBoxes({false});
    click(QStringLiteral("开始测试"));
    // The single refusal was used up by the camera box and stopped the timer; this call starts it
    // again for the microphone box.
    answerBoxes({true});
    window->tabs()->tab(2)->click();
    EXPECT_EQ(underBoxes, QStringList({QStringLiteral("cameraPage@1"), QStringLiteral("microphonePage@3")}));
}

// Fails the camera, passes the other two checks and starts over. The flow must return to the
// failed check and, once that passes, go straight to the result.
TEST_F(DeviceTestFlow, TestAgainOpensTheFirstFailedCheck)
{
    deviceWidget *tabs = window->tabs();
    // The camera fails; the other checks are reached through their tabs.
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    // A negative answer marks the tab but does not move on: page 1 stays open, whereas a positive
    // one would open page 2.
    click(QStringLiteral("看不见"));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(tabs->markState(0), QStringLiteral("fail"));
    EXPECT_EQ(tabs->selectedTab(), QStringLiteral("cameraPage"));
    // After a failed check the flow is continued by hand through the next tab. From there the
    // positive answers lead on to the microphone as usual.
    tabs->tab(1)->click();
    click(QStringLiteral("播放音频"));
    click(QStringLiteral("听得见"));
    click(QStringLiteral("有波动"));
    // All three checks now have a mark and one of them is a failure, so the result is page 5
    // instead of 4.
    EXPECT_EQ(page(), 5);
    click(QStringLiteral("重新检测"));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(tabs->selectedTab(), QStringLiteral("cameraPage"));
    EXPECT_EQ(boxTexts.size(), 2) << "the camera was allowed before";
    // Speaker and microphone kept their success marks, so passing the camera skips pages 2 and 3
    // and lands on 4.
    click(QStringLiteral("看得见"));
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(tabs->markState(0), QStringLiteral("success"));
}

// Here the speaker is the first failure, since the camera passed, so the second round opens page
// 2. That page must be back in its state before playing, not in the one where the question was
// answered.
TEST_F(DeviceTestFlow, TestAgainAfterAFailedSpeakerShowsThePlayButton)
{
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    click(QStringLiteral("看得见"));
    click(QStringLiteral("播放音频"));
    click(QStringLiteral("听不见"));
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(window->tabs()->markState(1), QStringLiteral("fail"));
    // The failed speaker leaves page 2 open, so the microphone is reached by its tab, which uses
    // the second answer.
    window->tabs()->tab(2)->click();
    click(QStringLiteral("有波动"));
    EXPECT_EQ(page(), 5);
    click(QStringLiteral("重新检测"));
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(window->tabs()->selectedTab(), QStringLiteral("speakerPage"));
    // The two answer buttons stay hidden until the sound is played again, as on the first visit.
    EXPECT_NE(button(QStringLiteral("播放音频")), nullptr);
    EXPECT_EQ(button(QStringLiteral("听得见")), nullptr);
    EXPECT_EQ(button(QStringLiteral("听不见")), nullptr);
}

// Picks another device on each page and checks three effects: the bridge switches, a test already
// running restarts on the new device, and the id is stored.
TEST_F(DeviceTestFlow, PickingADeviceSwitchesTheBridgeAndIsSaved)
{
    // Plugged in before the checks are opened, which is when the lists are filled. Each list then
    // holds the built-in device in row 0 and the USB one in row 1.
    rtcsim::control::plugDevice(kCamera, rtcsim::Device{"cam-usb", "USB Camera"});
    rtcsim::control::plugDevice(kSpeaker, rtcsim::Device{"spk-usb", "USB Speaker"});
    rtcsim::control::plugDevice(kMic, rtcsim::Device{"mic-usb", "USB Microphone"});
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    deviceChangeWidget *pages = window->pages();

    pickRow(pages->cameraBox(), 1);
    EXPECT_EQ(rtcsim::control::currentDevice(kCamera), "cam-usb");
    // One start came from opening the page and one from the pick.
    EXPECT_EQ(journalCount("startCameraDeviceTest"), 2) << "the preview restarts on the new camera";
    EXPECT_EQ(stored(QStringLiteral("Device/CameraId")), QStringLiteral("cam-usb"));

    click(QStringLiteral("看得见"));
    pickRow(pages->speakerBox(), 1);
    EXPECT_EQ(rtcsim::control::currentDevice(kSpeaker), "spk-usb");
    // Picking a speaker restarts only a sound that was started before, so the count stays 0 here
    // and reaches 2 after one play and one more pick.
    EXPECT_EQ(journalCount("startSpeakerDeviceTest"), 0) << "nothing played yet";
    click(QStringLiteral("播放音频"));
    pickRow(pages->speakerBox(), 0);
    EXPECT_EQ(journalCount("startSpeakerDeviceTest"), 2) << "the sound restarts on the new speaker";
    EXPECT_EQ(stored(QStringLiteral("Device/PlaybackId")), QStringLiteral("spk-1"));

    click(QStringLiteral("听得见"));
    pickRow(pages->micBox(), 1);
    EXPECT_EQ(rtcsim::control::currentDevice(kMic), "mic-usb");
    // The microphone's level test runs from the moment its page opens, so a pick restarts it at
    // once: one start for the page, one for the pick.
    EXPECT_EQ(journalCount("startMicDeviceTest interval=300"), 2);
    EXPECT_EQ(stored(QStringLiteral("Device/MicId")), QStringLiteral("mic-usb"));

    // A click on the volume slider sets the speaker volume.
    QTest::mousePress(pages->volumeSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(133, 25));
    QTest::mouseRelease(pages->volumeSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(133, 25));
    // The slider turns x 133 into 50, the middle of its range, and that value reaches the speaker
    // device.
    EXPECT_EQ(rtcsim::control::deviceVolume(kSpeaker), 50);
}

// Ends the window in three ways, by the close button, by Escape and by destroying it, and expects
// each to stop a running microphone test.
TEST_F(DeviceTestFlow, TheCloseButtonAndTheWindowsEndStopTheTests)
{
    answerBoxes({true, true});
    click(QStringLiteral("开始测试"));
    click(QStringLiteral("看得见"));
    click(QStringLiteral("播放音频"));
    click(QStringLiteral("听得见"));
    ASSERT_EQ(page(), 3);
    // Stops may have been written already on the way to this page, so each part compares with the
    // count just before it instead of a fixed number.
    const int stopsBefore = journalCount("stopMicDeviceTest");
    window->titleBar()->closeButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_GT(journalCount("stopMicDeviceTest"), stopsBefore);

    // Reopened on the microphone page, the level test runs again only when
    // asked for; the window's end stops it.
    window->show();
    window->tabs()->tab(2)->click();
    // Counted from the start of the test: one start when the flow reached the page, one for the
    // tab click. Showing the window again added none.
    EXPECT_EQ(journalCount("startMicDeviceTest"), 2);
    // Escape closes it like the close button.
    const int stopsBeforeEscape = journalCount("stopMicDeviceTest");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_GT(journalCount("stopMicDeviceTest"), stopsBeforeEscape);

    window->show();
    // The level test has to be running again here, or destroying the window would have nothing to
    // stop.
    window->tabs()->tab(2)->click();
    const int stops = journalCount("stopMicDeviceTest");
    window.reset();
    EXPECT_GT(journalCount("stopMicDeviceTest"), stops);
}

TEST_F(DeviceTestFlow, DraggingTheTitleBarMovesTheWindow)
{
    // A known start makes the end predictable: the pointer goes from (50, 10) to (90, 30), which
    // is 40 right and 20 down, so the window ends at (140, 120).
    window->move(100, 100);
    testTitleWidget *title = window->titleBar();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    // Built by hand so that the move carries the held left button and a global position, which is
    // worked out while the window still stands at its old place.
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 30), title->mapToGlobal(QPoint(90, 30)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, QPoint(90, 30));
    EXPECT_EQ(window->pos(), QPoint(140, 120));
}

TEST_F(DeviceTestFlow, WithoutACameraTheListStaysEmptyNothingIsSavedAndTheTestStillStarts)
{
    // The window exists already, but its camera list is filled only when the check opens, so
    // unplugging now is early enough.
    rtcsim::control::unplugDevice(kCamera, "cam-1");
    answerBoxes({true});
    click(QStringLiteral("开始测试"));
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(window->pages()->cameraBox()->text().isEmpty());
    EXPECT_EQ(window->pages()->cameraBox()->popup()->listWidget()->count(), 0);
    // With no device to choose, no id is written, and a missing key reads as an empty string.
    EXPECT_TRUE(stored(QStringLiteral("Device/CameraId")).isEmpty());
    EXPECT_EQ(journalCount("startCameraDeviceTest"), 1);
}

// The start page's hint reads on one line: a wrap would break it inside a
// word ("按钮").
TEST_F(DeviceTestFlow, TheStartHintReadsOnOneLine)
{
    ASSERT_EQ(page(), 0);
    const QString hint = QStringLiteral("准备好就点击下方\"开始测试\"按钮吧");
    QLabel *label = nullptr;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->text() == hint)
            label = l;
    ASSERT_NE(label, nullptr);
    // Lets pending layout and paint events run before the window is pictured and the label
    // measured.
    QApplication::processEvents();
    const QString shots = QString::fromUtf8(KWO_DEVICETEST_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/deviceTestStart.png")));
    // contentsRect() leaves out the label's margins, so this compares the text with the width it
    // really has.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(hint), label->contentsRect().width());
    // Whole within the white box around it.
    const QRect box = label->parentWidget()->rect();
    // The label's geometry is given in its parent's coordinates, the same ones in which the
    // parent's rect() starts at (0, 0).
    EXPECT_TRUE(box.contains(label->geometry()));
}

// The camera's and the microphone's hints break between phrases, never
// inside a word ("设备", "波动"): each of their lines fits the label, and the
// microphone's hint keeps a gap above its device row.
TEST_F(DeviceTestFlow, TheHintsBreakBetweenPhrasesAndKeepClearOfTheNextRow)
{
    // Only the beginning of each hint is given, as the rest of the text contains the line break
    // under test.
    const QString hints[] = {QStringLiteral("暂未检测到视频设备"), QStringLiteral("请对着麦克风讲话")};
    for (const QString &start : hints) {
        SCOPED_TRACE(start.toStdString());
        QLabel *label = nullptr;
        // The window is still on its start page; findChildren also returns labels on pages not
        // shown, so both hints can be measured from here.
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->text().startsWith(start))
                label = l;
        ASSERT_NE(label, nullptr);
        // The breaks are newline characters in the text itself, so each part must fit the width
        // alone or the label would wrap it once more.
        const QStringList lines = label->text().split('\n');
        EXPECT_EQ(lines.size(), 2);
        for (const QString &line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                << line.toStdString();
        EXPECT_LE(lines.size() * label->fontMetrics().lineSpacing(), label->contentsRect().height());
    }
    QLabel *micHint = nullptr;
    QLabel *micRow = nullptr;
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->text().startsWith(hints[1]))
            micHint = l;
        if (l->text() == QStringLiteral("麦克风设备"))
            micRow = l;
    }
    ASSERT_TRUE(micHint && micRow);
    // bottom() is the last row of pixels inside the hint. If that is 100, the device row must
    // start at 108 or lower, which leaves at least the 7 rows from 101 to 107 free.
    EXPECT_GE(micRow->geometry().top() - micHint->geometry().bottom(), 8);
}
