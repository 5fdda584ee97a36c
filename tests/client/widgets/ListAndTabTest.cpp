// The scrolling item list and the tab widget.
#include "widgets/AListWidget.h"
#include "widgets/ATabLabel.h"
#include "widgets/ATabWidget.h"

#include <trellis/AFlowLayout.h>

#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "QtTestHelpers.h"

namespace {

// Checks two container widgets through their public accessors: a list that stacks fixed-height
// items in a scrolled container, and a tab widget that pairs pages with tab contents. The two
// helpers build parentless widgets of known fixed size, so the expected heights and widths can be
// worked out by hand. The tab fixture starts from three added tabs and a shown widget. Results
// that arrive through events are waited for or flushed before they are compared.
QWidget *item(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

QWidget *tab(int width, int height)
{
    auto *w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

} // namespace

// The height comes from the newest item alone: count * (its height + spacing) - spacing. With the
// default spacing of 10, three items of 60 give 3 * 70 - 10 = 200, and a fourth of 40 lowers that
// to 190.
TEST(AListWidget, ContainerHeightFollowsTheLastItemAdded)
{
    AListWidget list;
    for (int i = 0; i < 3; ++i)
        list.addWidget(item(60));
    EXPECT_EQ(list.container()->height(), 200);
    list.addWidget(item(40));
    EXPECT_EQ(list.container()->height(), 4 * 50 - 10);
    list.addWidget(nullptr);
    EXPECT_EQ(list.count(), 4);

    list.setSpacing(0);
    // With no spacing the fifth item gives 5 * 30 = 150; the refused null widget is not in the
    // count.
    list.addWidget(item(30));
    EXPECT_EQ(list.container()->height(), 150);
}

TEST(AListWidget, GetWidgetAndClear)
{
    AListWidget list;
    QWidget *first = item(20);
    list.addWidget(first);
    list.addWidget(item(20));
    EXPECT_EQ(list.getWidget(0), first);
    EXPECT_EQ(list.getWidget(-1), nullptr);
    EXPECT_EQ(list.getWidget(2), nullptr);

    // A QPointer turns null when its widget is destroyed, so the check below shows that clear()
    // deletes the items at once, without an event loop.
    QPointer<QWidget> watch(first);
    const int height = list.container()->height();
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(watch);
    EXPECT_EQ(list.container()->height(), height); // kept until the next add
}

TEST(AListWidget, ContainerWidthLeavesRoomForTheScrollBarAndRightSpace)
{
    AListWidget list;
    list.setRightSpace(20);
    list.setRightSpace(-5); // ignored
    list.resize(300, 200);
    list.show();
    // The scroll area gets its width only after show(), so the container is measured once that has
    // settled: 300 - 20 right space - 10 for the scroll bar = 270.
    ASSERT_TRUE(testsupport::waitUntil([&] { return list.scrollArea()->width() == 300; }, 2000));
    EXPECT_EQ(list.container()->width(), 270);
}

class ATabWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            pages.append(new QWidget);
            tabs.append(tab(100 + 20 * i, 40));
            widget.addTab(pages[i], tabs[i]);
        }
        widget.resize(600, 400);
        widget.show();
    }
    // Finds the label by its place in the tab layout, so indexes shift after a removal. The index
    // must be in range: itemAt() returns null past the end and is dereferenced here.
    ATabLabel *label(int i) { return qobject_cast<ATabLabel *>(widget.tabLayout()->itemAt(i)->widget()); }

    ATabWidget widget;
    QList<QWidget *> pages;
    QList<QWidget *> tabs;
};

TEST_F(ATabWidgetTest, ClickingATabShowsItsPage)
{
    QSignalSpy changed(&widget, &ATabWidget::currentChanged);
    QTest::mouseClick(label(2), Qt::LeftButton);
    EXPECT_EQ(widget.currentIndex(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 2);

    // A change from code is silent: the signal count stays at the 1 from the click.
    widget.setCurrentIndex(1);
    EXPECT_EQ(widget.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1);

    tabs[0]->hide(); // an invisible tab content does not react
    label(0)->click();
    EXPECT_EQ(widget.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1);

    // The slot acts for its sender even then.
    QObject::connect(label(0), &QPushButton::pressed, &widget, &ATabWidget::stackedWidgetChanged);
    // Emitting by hand makes label 0 the slot's sender. The hidden content that stopped click()
    // does not stop the slot, so page 0 is shown and the signal is sent.
    emit label(0)->pressed();
    EXPECT_EQ(widget.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ATabWidgetTest, DeletingAPageRemovesItsTab)
{
    delete pages.takeAt(1);
    EXPECT_EQ(widget.count(), 2);
    // The label goes by deferred deletion, and no event loop runs here to carry it out, so it is
    // flushed by hand before the layout is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(widget.tabLayout()->count(), 2);
    EXPECT_EQ(label(1)->content(), tabs[2]);
}

TEST_F(ATabWidgetTest, BarIsFittedToTheTabsAndMovesWithThePosition)
{
    widget.setTabSpacing(8);
    // Each tab is followed by its spacing, the last one included: 360 + 24 = 384 wide.
    EXPECT_EQ(widget.tabHolder()->size(), QSize(100 + 120 + 140 + 3 * 8, 40));
    EXPECT_EQ(widget.tabBar()->minimumHeight(), 40);
    EXPECT_EQ(widget.tabBar()->maximumHeight(), 40);

    int row, column, rowSpan, columnSpan;
    for (int bad : {4, -1}) {
        widget.setTabPosition(bad);
        EXPECT_EQ(widget.tabPosition(), 0);
    }
    widget.setTabPosition(ATabWidget::West);
    widget.gridLayout()->getItemPosition(widget.gridLayout()->indexOf(widget.tabBar()), &row, &column, &rowSpan,
                                         &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(widget.tabLayout()->verticalSpacing(), 8);
    EXPECT_EQ(widget.tabLayout()->horizontalSpacing(), 0);
    // In a vertical bar the widest tab sets the width, and the height is 3 * 48 = 144.
    EXPECT_EQ(widget.tabHolder()->size(), QSize(140, 3 * (40 + 8)));
    EXPECT_EQ(widget.tabBar()->maximumWidth(), 140);

    widget.setTabPosition(ATabWidget::South);
    widget.gridLayout()->getItemPosition(widget.gridLayout()->indexOf(widget.tabBar()), &row, &column, &rowSpan,
                                         &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
}

TEST(ATabWidget, TwoTabsWithSpacing)
{
    ATabWidget widget;
    widget.addTab(new QWidget, tab(100, 40));
    widget.addTab(new QWidget, tab(120, 40));
    widget.setTabSpacing(8);
    EXPECT_EQ(widget.tabHolder()->size(), QSize(236, 40));
    EXPECT_EQ(widget.tabBar()->maximumHeight(), 40);
    std::unique_ptr<QWidget> unused(tab(10, 10));
    // A tab without a page is refused and its content is not reparented, so the unique_ptr still
    // owns it.
    widget.addTab(nullptr, unused.get());
    EXPECT_EQ(widget.count(), 2);
    EXPECT_EQ(unused->parent(), nullptr);

    widget.setSpacing(-3);
    EXPECT_EQ(widget.spacing(), 0);
    widget.setSpacing(6);
    EXPECT_EQ(widget.spacing(), 6);
}
