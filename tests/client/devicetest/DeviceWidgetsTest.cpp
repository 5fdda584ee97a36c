// The device test's small widgets on the offscreen platform: the device
// drop-down, the tabs, the volume slider, the level bar and the permission
// box.
#include <QtTestHelpers.h>
#include "devicetest/VoiceProgressBar.h"
#include "devicetest/deviceComobox.h"
#include "devicetest/deviceListWidet.h"
#include "devicetest/deviceListWigetItem.h"
#include "devicetest/deviceWidget.h"
#include "devicetest/messageBox.h"
#include "devicetest/voiceProcessor.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The box's own popup supplies the row, and the events go to it directly, so a click works whether
// the popup is open or hidden.
void clickRow(deviceComobox &box, int row)
{
    deviceListWigetItem *item = box.popup()->rowWidget(row);
    ASSERT_NE(item, nullptr);
    QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
}

} // namespace

// Follows a pick through the drop-down: the row's name becomes the text, its id goes out once by
// sendIdSignal, the popup closes and the check mark moves to that row.
TEST(DeviceDropDown, PickingARowShowsItsNameReportsItsIdAndMovesTheCheckMark)
{
    deviceComobox box;
    box.addItem(QStringLiteral("USB 摄像头"), QStringLiteral("cam-usb"));
    box.addItem(QStringLiteral("Built-in Camera"), QStringLiteral("cam-1"));
    QSignalSpy ids(&box, &deviceComobox::sendIdSignal);

    box.showPopup();
    EXPECT_TRUE(box.popup()->isVisible());
    clickRow(box, 1);
    EXPECT_EQ(box.text(), QStringLiteral("Built-in Camera"));
    ASSERT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.at(0).at(0).toString(), QStringLiteral("cam-1"));
    EXPECT_FALSE(box.popup()->isVisible());
    EXPECT_FALSE(box.popup()->rowWidget(0)->isCheckVisible());
    EXPECT_TRUE(box.popup()->rowWidget(1)->isCheckVisible());

    // The first pick has closed the popup. This one is made while it is hidden and still reports
    // the id and moves the mark.
    clickRow(box, 0);
    EXPECT_EQ(ids.last().at(0).toString(), QStringLiteral("cam-usb"));
    EXPECT_TRUE(box.popup()->rowWidget(0)->isCheckVisible());
    EXPECT_FALSE(box.popup()->rowWidget(1)->isCheckVisible());
}

// The id belongs to the name and not to the row. Adding "Microphone" a second time replaces
// "mic-a" with "mic-b", so both rows report "mic-b".
TEST(DeviceDropDown, TwoDevicesWithOneNameReportTheIdGivenLast)
{
    deviceComobox box;
    box.addItem(QStringLiteral("Microphone"), QStringLiteral("mic-a"));
    box.addItem(QStringLiteral("Microphone"), QStringLiteral("mic-b"));
    QSignalSpy ids(&box, &deviceComobox::sendIdSignal);
    clickRow(box, 0);
    clickRow(box, 1);
    ASSERT_EQ(ids.count(), 2);
    EXPECT_EQ(ids.at(0).at(0).toString(), QStringLiteral("mic-b"));
    EXPECT_EQ(ids.at(1).at(0).toString(), QStringLiteral("mic-b"));
}

TEST(DeviceDropDown, PopupHeightFollowsTheRowsUpToFive)
{
    // One row gives 40 and each further row adds 27 up to the fifth: three rows give 40 + 2 * 27 =
    // 94, five give 148, and more rows leave it there.
    const int heights[] = {40, 67, 94, 121, 148, 148, 148};
    deviceComobox box;
    for (int n = 1; n <= 7; ++n) {
        box.addItem(QStringLiteral("device %1").arg(n), QStringLiteral("id-%1").arg(n));
        EXPECT_EQ(box.popup()->size(), QSize(294, heights[n - 1])) << n << " rows";
    }
    // Emptying the list does not resize the popup. The height is worked out when a row is added,
    // so it falls from 148 to 40 only with the next addItem.
    box.clear();
    EXPECT_EQ(box.popup()->listWidget()->count(), 0);
    EXPECT_EQ(box.popup()->height(), 148) << "the popup keeps its height until a row is added";
    box.addItem(QStringLiteral("only"), QStringLiteral("id"));
    EXPECT_EQ(box.popup()->height(), 40);
}

// Repeats the height check on a popup that is really shown over a parent window, where showing it
// or a late layout could still change the size set by addItem.
TEST(DeviceDropDown, TheOpenPopupKeepsItsHeightForEachRowCount)
{
    const int heights[] = {40, 67, 94, 121, 148, 148};
    QWidget window;
    window.resize(400, 300);
    auto *box = new deviceComobox(&window);
    window.show();
    for (int n = 1; n <= 6; ++n) {
        box->addItem(QStringLiteral("device %1").arg(n), QStringLiteral("id-%1").arg(n));
        box->showPopup();
        ASSERT_TRUE(testsupport::waitUntil([&] { return box->popup()->isVisible(); })) << n << " rows";
        // Resizes that are still queued after showing take effect here, before the size is
        // compared.
        QApplication::processEvents();
        EXPECT_EQ(box->popup()->size(), QSize(294, heights[n - 1])) << n << " rows";
        // Hidden again so that the next round adds its row to a closed popup and opens it anew.
        box->popup()->hide();
    }
}

// Covers a choice made by the program, as when a saved device is shown: text and check mark
// change, but with signals blocked no id is reported.
TEST(DeviceDropDown, ChoiceFromCodeWithBlockedSignalsShowsTheNameOnlyAndClearKeepsIt)
{
    deviceComobox box;
    box.addItem(QStringLiteral("Speaker A"), QStringLiteral("spk-a"));
    box.addItem(QStringLiteral("Speaker B"), QStringLiteral("spk-b"));
    QSignalSpy ids(&box, &deviceComobox::sendIdSignal);
    box.blockSignals(true);
    box.setCurrentIndex(1);
    box.blockSignals(false);
    EXPECT_EQ(box.text(), QStringLiteral("Speaker B"));
    EXPECT_EQ(ids.count(), 0);
    EXPECT_TRUE(box.popup()->rowWidget(1)->isCheckVisible());

    box.setCurrentIndex(7); // never added: nothing happens
    EXPECT_EQ(box.text(), QStringLiteral("Speaker B"));
    // clear() removes the rows only; the last chosen name stays in the box.
    box.clear();
    EXPECT_EQ(box.text(), QStringLiteral("Speaker B"));
}

TEST(DeviceDropDown, DeviceNamesShowAsPlainText)
{
    deviceComobox box;
    // A QLabel left to guess the format would take this name for rich text and show a bold "cam"
    // without the tags.
    box.addItem(QStringLiteral("<b>cam</b>"), QStringLiteral("x"));
    EXPECT_TRUE(testsupport::labelsShowingMarkup(box.popup()).isEmpty());
}

// A tab under the pointer looks as it does without it: its icon and name on
// the window's white, with no dark panel behind them.
TEST(DeviceTabs, AHoveredTabKeepsItsLightGround)
{
    QWidget window;
    // The white ground comes from the window, so the picture is taken of the whole window and then
    // cut to the tab.
    window.setStyleSheet(QStringLiteral("background-color:#FFFFFF;"));
    window.resize(436, 90);
    auto *tabs = new deviceWidget(&window);
    tabs->selectTab(QStringLiteral("cameraPage"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 3; ++i) {
        QToolButton *tab = tabs->tab(i);
        // With auto-raise on, a style draws the button's panel only under the pointer, which is
        // the state this test sets up.
        ASSERT_TRUE(tab->autoRaise());
        SCOPED_TRACE(tab->text().toStdString());
        // The pointer over the tab, as the window system's enter sets it.
        tab->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(tab, &enter);
        const QImage shot = window.grab().toImage().copy(QRect(tab->mapTo(&window, QPoint(0, 0)), tab->size()));
        // Taken back so that the tab does not still look hovered when the next one is pictured.
        tab->setAttribute(Qt::WA_UnderMouse, false);

        // Counts pixels with a grey value under 64 of 255. Less than one in twenty may be that
        // dark: a tab of 100 by 80 pixels would have to stay under 400.
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 64)
                    ++dark;
        // Nothing of the icons or the names is that dark: a panel would be.
        EXPECT_LT(dark, shot.width() * shot.height() / 20)
            << dark << " dark pixels of " << shot.width() * shot.height();
    }
}

TEST(VolumeSlider, AClickSetsTheValueUnderTheMouse)
{
    struct Case
    {
        int x;
        int value;
    };
    // The middle cases fit a scale of 2.5 pixels a step: from x 68 to 133 are 65 pixels for the 26
    // steps from 24 to 50. On that scale 0 lies at x 8 and 100 at x 258, so 0 and 5 are held at
    // the lower end, 260 and 314 at the upper.
    const Case cases[] = {{0, 0}, {5, 0}, {133, 50}, {260, 100}, {314, 100}, {68, 24}};
    for (const Case &c : cases) {
        // A new slider for each case keeps the value and the signal count free of the click
        // before.
        voiceProcessor slider;
        QSignalSpy clicked(&slider, &voiceProcessor::clicked);
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 25));
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 25));
        EXPECT_EQ(slider.value(), c.value) << "x " << c.x;
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked.at(0).at(0).toInt(), c.value);
    }
}

// The slider reacts to a left press followed by its release. Half of that pair or another button
// must leave the value and stay silent.
TEST(VolumeSlider, AReleaseWithoutPressOrARightClickChangesNothing)
{
    voiceProcessor slider;
    slider.setValue(30);
    QSignalSpy clicked(&slider, &voiceProcessor::clicked);
    // x 200 lies far to the right of where 30 is, so a click wrongly accepted would show in the
    // value.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(200, 25));
    QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(200, 25));
    QTest::mouseRelease(&slider, Qt::RightButton, Qt::NoModifier, QPoint(200, 25));
    EXPECT_EQ(slider.value(), 30);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(LevelBar, CellsLeftOfTheLevelTurnGreen)
{
    struct Case
    {
        float level;
        int greenCells;
    };
    // 17 cells at x = 12, 30, ... 300; a cell is green when its x is left
    // of level / 100 * 314.
    const Case cases[] = {{0, 0}, {-5, 0}, {50, 9}, {100, 17}, {250, 17}};
    for (const Case &c : cases) {
        VoiceProgressBar bar;
        bar.setValue(c.level);
        const QImage image = bar.grab().toImage();
        int green = 0;
        for (int x = 12; x < 314; x += 18) {
            // Looks a few pixels inside the cell instead of at its edge, where the colour may be
            // blended.
            const QColor colour = image.pixelColor(x + 3, 6);
            if (colour.green() > 180 && colour.red() < 80)
                ++green;
        }
        EXPECT_EQ(green, c.greenCells) << "level " << c.level;
    }
}

TEST(PermissionBox, AnswersAndDefaults)
{
    struct Case
    {
        const char *how;
        int result;
    };
    // Only the right button gives 1. Escape and closing the box count as a refusal, just like the
    // left button.
    const Case cases[] = {{"right", 1}, {"left", 0}, {"escape", 0}, {"close", 0}};
    for (const Case &c : cases) {
        messageBox box(QJsonObject{{"title", QStringLiteral("\"青禾\"想要访问摄像头")}});
        EXPECT_EQ(box.textLabel()->text(), QStringLiteral("\"青禾\"想要访问摄像头"));
        EXPECT_EQ(box.textLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(box.leftButton()->text(), QStringLiteral("取消"));
        EXPECT_EQ(box.rightButton()->text(), QStringLiteral("允许"));
        const QString how = QLatin1String(c.how);
        // Queued before showModal(), which does not return until the box is answered; the timer
        // then fires inside the box's own event loop.
        QTimer::singleShot(0, &box, [&box, how] {
            if (how == QLatin1String("right"))
                box.rightButton()->click();
            else if (how == QLatin1String("left"))
                box.leftButton()->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.close();
        });
        EXPECT_EQ(box.showModal(), c.result) << c.how;
    }
}

TEST(PermissionBox, GivenButtonTexts)
{
    // The two button keys are optional and replace the default texts that the test above finds
    // without them.
    messageBox box(QJsonObject{
        {"title", QStringLiteral("t")}, {"leftBtn", QStringLiteral("不要")}, {"rightBtn", QStringLiteral("好")}});
    EXPECT_EQ(box.leftButton()->text(), QStringLiteral("不要"));
    EXPECT_EQ(box.rightButton()->text(), QStringLiteral("好"));
}
