// The special-course side panel: tabs switch the pages with exactly one tab
// checked, the discussion page of a replay shows the notice; both skins.
#include "group/NormalSpecialCourseWidget.h"
#include "group/SpecialCourseWidget.h"

#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"

#include <QtTestHelpers.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the same tests over two panel classes, which a factory hands out as their common base so
// that the tests never name a class. The parameter picks the skin: tab clicks are checked against
// the current page, and a student list is given to bring up the replay notice. A separate plain
// test covers the pictures that only one of the classes needs.
enum class Skin { Normal, Cartoon };

std::unique_ptr<SpecialCoursePanel> makePanel(Skin skin)
{
    if (skin == Skin::Normal)
        return std::make_unique<NormalSpecialCourseWidget>();
    return std::make_unique<SpecialCourseWidget>();
}

class SpecialCoursePanelTest : public ::testing::TestWithParam<Skin>
{
};

TEST_P(SpecialCoursePanelTest, TabsShowOnePageAtATimeWithOneTabChecked)
{
    auto panel = makePanel(GetParam());
    panel->resize(400, 900);
    panel->show();
    EXPECT_EQ(panel->currentPage(), 0);
    EXPECT_TRUE(panel->videoTab()->isChecked());
    EXPECT_EQ(panel->videoTab()->text(), QStringLiteral("视频交流"));
    EXPECT_EQ(panel->chatTab()->text(), QStringLiteral("讨论区"));
    EXPECT_EQ(panel->videoTab()->height(), 69);

    struct Step
    {
        QPushButton *tab;
        int page;
    };
    // The chat tab is clicked twice in a row: a second click on a checked tab must not uncheck it.
    const Step steps[] = {{panel->chatTab(), 1}, {panel->chatTab(), 1}, {panel->videoTab(), 0}, {panel->chatTab(), 1}};
    for (const Step &step : steps) {
        QTest::mouseClick(step.tab, Qt::LeftButton);
        EXPECT_EQ(panel->currentPage(), step.page);
        // Differing states mean exactly one is checked; both or neither would fail.
        EXPECT_NE(panel->videoTab()->isChecked(), panel->chatTab()->isChecked());
        EXPECT_TRUE(step.tab->isChecked());
    }
}

TEST_P(SpecialCoursePanelTest, AReplayListSwapsTheInputBarForTheNotice)
{
    auto panel = makePanel(GetParam());
    panel->resize(400, 900);
    panel->show();
    // The discussion page has to be the current one, or its children would count as hidden
    // whatever the panel did.
    panel->chatBtnClicked();
    EXPECT_FALSE(panel->replayNotice()->isVisible());
    EXPECT_TRUE(panel->chatListWidget()->isVisible());
    EXPECT_TRUE(panel->chatOperateWidget()->isVisible());

    // The name carries markup on purpose, for the label check at the end: it must be shown as
    // typed, not rendered.
    panel->setSpecialCourseStudentList(
        testsupport::jsonArray(R"([{"path":"","studentName":"<b>x</b>","qvzStudentId":"7"}])"));
    EXPECT_TRUE(panel->replayNotice()->isVisible());
    EXPECT_FALSE(panel->chatOperateWidget()->isVisible());
    EXPECT_TRUE(panel->chatListWidget()->isVisible());
    EXPECT_EQ(panel->replayNotice()->text(), QStringLiteral("回放期间不能发言"));
    EXPECT_EQ(panel->replayNotice()->height(), 48);
    EXPECT_TRUE(testsupport::labelsShowingMarkup(panel.get()).isEmpty());
}

// Needs no skin parameter. A picture missing from the imageDir search path loads as a null image,
// and the failure names it.
TEST(SpecialCourseWidget, TheCartoonSkinFindsItsPictures)
{
    SpecialCourseWidget panel;
    for (const char *name : {"specialCourseBtn", "specialCourseBtnPress", "chatBtn", "chatBtnPress",
                             "specialCourseBackground", "chatBackground"})
        EXPECT_FALSE(QImage(QStringLiteral("imageDir:/interactWidget/specialCourse/%1.png").arg(name)).isNull())
            << name;
}

INSTANTIATE_TEST_SUITE_P(BothSkins, SpecialCoursePanelTest, ::testing::Values(Skin::Normal, Skin::Cartoon));

} // namespace
