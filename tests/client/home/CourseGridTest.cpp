// Course card grid, filter drop-down and the course page.
#include "HomeTestSupport.h"

#include "home/AllCourseCardWidget.h"
#include "home/AllCourseWidget.h"
#include "home/CourseCardItem.h"
#include "home/CourseCardTitle.h"
#include "home/CourseCombox.h"
#include "home/CourseComboxPopupWidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace hometest;

namespace {

// Asks isHidden() and not isVisible(): in a grid that was never shown, isVisible() is false for
// all cards, while isHidden() tells which ones the filter has hidden.
QStringList visibleIds(const AllCourseCardWidget &grid)
{
    QStringList ids;
    for (CourseCardItem *card : grid.cards())
        if (!card->isHidden())
            ids << card->objectName();
    return ids;
}

// Lists hidden cards too, in grid order, so that tests can check positions and repeated ids, which
// findCard with its single result can't show.
QStringList cardIds(const AllCourseCardWidget &grid)
{
    QStringList ids;
    for (CourseCardItem *card : grid.cards())
        ids << card->objectName();
    return ids;
}

// Maps the text of a drop-down entry to the userCourseStatus it selects. Status 5 has no entry, so
// such a course can't be picked out by a filter.
QMap<QString, int> statusMap()
{
    return {{QStringLiteral("全部课程"), 0},
            {QStringLiteral("开课中"), 1},
            {QStringLiteral("未开课"), 2},
            {QStringLiteral("已结课"), 3},
            {QStringLiteral("已退课"), 4}};
}

// Holds the course list alone, without the subjectDtoList key that the page reads for its subject
// drop-down.
QJsonObject listOf(const QJsonArray &courses)
{
    return QJsonObject{{"userCourseList", courses}};
}

} // namespace

TEST(AllCourseCardWidget, FixtureFillsOneCardPerCourse)
{
    AllCourseCardWidget grid;
    grid.setCourseList(courseListFixture());
    EXPECT_EQ(cardIds(grid), (QStringList{"101", "102", "103", "104"}));
    for (CourseCardItem *card : grid.cards()) {
        EXPECT_EQ(card->size(), QSize(432, 286));
        // A card's object name is its course id, and that is the key findCard goes by.
        EXPECT_EQ(grid.findCard(card->objectName()), card);
    }
    EXPECT_EQ(grid.findCard(QStringLiteral("999")), nullptr);

    QSignalSpy ids(&grid, &AllCourseCardWidget::sglCourseID);
    QSignalSpy dots(&grid, &AllCourseCardWidget::sglAddDot);
    QSignalSpy living(&grid, &AllCourseCardWidget::requestForLivingSignal);
    clickWidget(grid.findCard(QStringLiteral("103")));
    ASSERT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.at(0).at(0).toString(), QStringLiteral("103"));
    // One click on a card passes through the grid as two signals, the course id and a dot, each
    // exactly once.
    EXPECT_EQ(dots.count(), 1);
    grid.findCard(QStringLiteral("101"))->liveButton()->click();
    ASSERT_EQ(living.count(), 1);
    EXPECT_EQ(living.at(0).at(0).toJsonObject().value("diyLessonId").toString(), QStringLiteral("L101-3"));
}

TEST(AllCourseCardWidget, DuplicateIdsAndRefillByPosition)
{
    const QJsonObject a = course(0), b = course(1), c = course(2);
    AllCourseCardWidget grid;
    grid.setCourseList(listOf({a, a}));
    // On the first fill the second a finds a card with its id already there and adds none. On a
    // refill, cards are matched by position instead, so the second entry finds no card at its
    // place and gets a new one.
    EXPECT_EQ(cardIds(grid), (QStringList{"101"}));

    // Refill with the same list: a second card at the end.
    grid.setCourseList(listOf({a, a}));
    EXPECT_EQ(cardIds(grid), (QStringList{"101", "101"}));

    grid.setCourseList(listOf({c, b, a}));
    EXPECT_EQ(cardIds(grid), (QStringList{"103", "102", "101"}));
    // A QPointer turns null when its card is deleted, so the deletion can be checked without
    // touching a dangling pointer. It has to happen before setCourseList returns.
    QPointer<CourseCardItem> last = grid.cards().at(2);
    CourseCardItem *first = grid.cards().at(0);
    grid.setCourseList(listOf({a}));
    EXPECT_EQ(cardIds(grid), (QStringList{"101"}));
    EXPECT_EQ(grid.cards().at(0), first); // reused by position
    EXPECT_TRUE(last.isNull());           // extra cards deleted
    // The reused card showed course 103 before. Its title must now be that of 101, so reuse has to
    // replace the content and not just the id.
    EXPECT_EQ(first->title()->name(), QStringLiteral("小学数学思维提升班"));

    // An object without a userCourseList key counts as an empty list and removes all cards.
    grid.setCourseList(QJsonObject());
    EXPECT_TRUE(grid.cards().isEmpty());
}

TEST(AllCourseCardWidget, ListsArrivingDuringAFillAreAppliedAfterItNewestLast)
{
    const QJsonObject a = course(0), b = course(1), c = course(2), d = course(3);
    // First fill (no cards yet) and refill (cards reused): while the loop lets
    // events through, two more lists arrive; only the newest is applied, after
    // the loop, and nothing the loop walks is deleted under it.
    for (bool refill : {false, true}) {
        AllCourseCardWidget grid;
        if (refill)
            grid.setCourseList(listOf({a, b, c, d}));
        int arrivals = 0;
        // A timer with interval 0 fires whenever events are processed. It can therefore call
        // setCourseList again from inside a running setCourseList, which is the situation under
        // test.
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            ++arrivals;
            if (arrivals == 1)
                grid.setCourseList(listOf({a})); // would delete three cards
            else if (arrivals == 2)
                grid.setCourseList(listOf({d, c})); // the newest: wins
            else
                feeder.stop();
        });
        // Started just before the call, so its ticks arrive only when the fill itself processes
        // events.
        feeder.start(0);
        grid.setCourseList(listOf({a, b, c, d}));
        // Without two arrivals inside the call, the newer lists would not have been delivered
        // during the fill and the checks below would say nothing about it.
        ASSERT_GE(arrivals, 2) << "the fill loop let the timer through";
        // The tick that stops the timer may not have come yet, so it is stopped here before the
        // grid is filled again.
        feeder.stop();
        // The outer list would give four cards and the first arrival one; 104 followed by 103 can
        // only come from the second arrival.
        EXPECT_EQ(cardIds(grid), (QStringList{"104", "103"})) << refill;
        EXPECT_EQ(grid.findCard(QStringLiteral("104"))->title()->name(), d.value("courseName").toString());
        // The grid still works for the next list.
        grid.setCourseList(listOf({b}));
        // A waiting list left over from above would show up here in place of 102.
        EXPECT_EQ(cardIds(grid), (QStringList{"102"}));
    }
}

// The grid is destroyed while its own setCourseList is still on the stack. After each time it lets
// events through, the fill has to notice this and return without touching a member. Both an empty
// grid and one with two cards are tried.
TEST(AllCourseCardWidget, DeletedDuringItsFillEndsTheFillCleanly)
{
    for (bool refill : {false, true}) {
        QPointer<AllCourseCardWidget> grid = new AllCourseCardWidget;
        if (refill)
            grid->setCourseList(listOf({course(0), course(1)}));
        // The grid is also the timer's context object, so the callback can't run once the grid is
        // gone. It fires as soon as the fill processes events.
        QTimer::singleShot(0, grid.data(), [&] { delete grid.data(); });
        grid->setCourseList(listOf({course(0), course(1), course(2), course(3)}));
        // A null pointer also proves that the deletion took place during the fill and not after
        // it.
        EXPECT_TRUE(grid.isNull()) << refill;
    }
}

TEST(AllCourseCardWidget, StatusAndSubjectFilters)
{
    AllCourseCardWidget grid;
    grid.setStatusMap(statusMap());
    grid.setStatusMap({}); // ignored
    grid.setCourseList(courseListFixture());
    struct Case
    {
        QString status;
        QString subject;
        QStringList shown;
    };
    // "全部课程" and the unknown text both come to 0, yet the first shows four cards and the second
    // none. The number alone does not mean "no filter".
    const Case cases[] = {
        {QStringLiteral("全部课程"), QStringLiteral("全部科目"), {"101", "102", "103", "104"}},
        {QStringLiteral("开课中"), QStringLiteral("全部科目"), {"101", "104"}},
        {QStringLiteral("未开课"), QStringLiteral("全部科目"), {"102"}},
        {QStringLiteral("已结课"), QStringLiteral("全部科目"), {"103"}},
        {QStringLiteral("已退课"), QStringLiteral("全部科目"), {}},
        {QStringLiteral("全部课程"), QStringLiteral("数学"), {"101"}},
        {QStringLiteral("全部课程"), QStringLiteral("物理"), {}},
        {QStringLiteral("开课中"), QStringLiteral("数学"), {"101"}},
        {QStringLiteral("未开课"), QStringLiteral("数学"), {}},
        // An unknown status text counts as 0: no fixture course has status 0.
        {QStringLiteral("未知"), QStringLiteral("全部科目"), {}},
    };
    for (const Case &c : cases) {
        // All cases run on one grid, so cards hidden by one must come back in a later one: "已退课"
        // hides all four, and the next case shows 101 again.
        grid.setFilter(c.status, c.subject);
        EXPECT_EQ(visibleIds(grid), c.shown) << c.status.toStdString() << " " << c.subject.toStdString();
    }
}

TEST(AllCourseCardWidget, LessonUpdatesByCourseId)
{
    AllCourseCardWidget grid;
    grid.setCourseList(courseListFixture());
    CourseCardItem *card = grid.findCard(QStringLiteral("101"));

    // Only live 2 and 6 for the card's own next lesson.
    for (int live : {1, 3, 4, 5})
        EXPECT_FALSE(grid.updateLessonLiveStatus(QStringLiteral("101"), QStringLiteral("L101-3"), live));
    // The lesson id must match the card's next lesson and the course id must belong to a card;
    // otherwise the call returns false and changes nothing.
    EXPECT_FALSE(grid.updateLessonLiveStatus(QStringLiteral("101"), QStringLiteral("other"), 6));
    EXPECT_FALSE(grid.updateLessonLiveStatus(QStringLiteral("999"), QStringLiteral("L101-3"), 6));
    // Still the text for live status 2, so none of the refused calls above has altered the card.
    EXPECT_EQ(card->liveButtonText()->text(), QStringLiteral("去上课"));
    EXPECT_TRUE(grid.updateLessonLiveStatus(QStringLiteral("101"), QStringLiteral("L101-3"), 6));
    EXPECT_EQ(card->liveButtonText()->text(), QStringLiteral("直播中"));

    const QJsonObject lesson{{"diyLessonId", "L101-4"},
                             {"lessonLiveStatus", 1},
                             {"lessonNum", 4},
                             {"lessonStartTime", localMs(2026, 5, 6, 9, 5)}};
    grid.forcedUpdatingCourseCardLessonInfo(QStringLiteral("101"), lesson); // no status key
    EXPECT_EQ(card->nextLesson().value("diyLessonId").toString(), QStringLiteral("L101-3"));
    QJsonObject withStatus = lesson;
    withStatus.insert(QStringLiteral("userCourseStatus"), 3);
    // An empty course id matches no card; 101 keeps its status of 1.
    grid.forcedUpdatingCourseCardLessonInfo(QString(), withStatus);
    EXPECT_EQ(card->courseStatus(), 1);
    grid.forcedUpdatingCourseCardLessonInfo(QStringLiteral("101"), withStatus);
    EXPECT_EQ(card->courseStatus(), 3);
    EXPECT_EQ(card->statusText()->text(), QStringLiteral("已结课"));
    withStatus.insert(QStringLiteral("userCourseStatus"), 1);
    grid.forcedUpdatingCourseCardLessonInfo(QStringLiteral("101"), withStatus);
    // Back at status 1, the new lesson is shown on the time page because its live status is 1. It
    // has no assistantLessonStartTime, so the lesson's own start is printed, with zeros filled in.
    EXPECT_EQ(card->lessonTimeText()->text(), QStringLiteral("第4讲：05月06日 09:05"));

    EXPECT_TRUE(grid.isCourseActive(QStringLiteral("101")));
    // Course 103 is finished (status 3) and still counts as active. Statuses 4 and 5 do not, and
    // neither does an id without a card.
    EXPECT_TRUE(grid.isCourseActive(QStringLiteral("103")));
    EXPECT_FALSE(grid.isCourseActive(QStringLiteral("999")));
    card->setCourseStatus(4);
    EXPECT_FALSE(grid.isCourseActive(QStringLiteral("101")));
    card->setCourseStatus(5);
    EXPECT_FALSE(grid.isCourseActive(QStringLiteral("101")));
}

TEST(AllCourseCardWidget, HeightAndFooter)
{
    AllCourseCardWidget grid;
    grid.setViewportHeight(600);
    grid.resizeWidget(302);
    EXPECT_EQ(grid.height(), 600);
    // 302 px of cards leave plenty of room in 600, so the end line moves to the bottom of the
    // view, starting 36 px above it.
    EXPECT_EQ(grid.footerTextRect().y(), 600 - 36);
    grid.resizeWidget(900);
    // Content taller than the view adds 56 px for the end line: 900 + 56 = 956.
    EXPECT_EQ(grid.height(), 956);
    grid.setViewportHeight(1200);
    EXPECT_EQ(grid.height(), 1200);
    grid.setViewportHeight(100);
    // The grid remembers the content height, so a new viewport height is enough to recompute its
    // own: 1200 stretches it, and 100 brings it back to 956.
    EXPECT_EQ(grid.height(), 956);
    EXPECT_EQ(grid.footerText(), QStringLiteral("没有更多课程了"));
}

// The end line under the cards is wholly visible in the unscrolled list or
// wholly below its lower edge, never cut by it: also when the cards leave
// less room than the line's usual space (the demo's two rows at the
// window's default size).
TEST(AllCourseCardWidget, TheEndLineIsNeverCutByTheListsLowerEdge)
{
    const int viewport = 623;
    // Sweeps the content height across the viewport's 623, so cards that end well above the edge,
    // just short of it and below it are all covered.
    for (int content = 500; content <= 700; ++content) {
        AllCourseCardWidget grid;
        grid.setViewportHeight(viewport);
        grid.resizeWidget(content);
        const QRect line = grid.footerTextRect();
        const std::string at = std::to_string(content);
        // The line starts at or below the end of the cards, so it never covers them.
        EXPECT_GE(line.top(), content) << at;
        // Uses top + height because QRect::bottom() is one less than that; with bottom(), a line
        // one pixel too long would pass.
        EXPECT_LE(line.top() + line.height(), grid.height()) << at;
        EXPECT_GE(grid.height(), viewport) << at;
        EXPECT_TRUE(line.top() + line.height() <= viewport || line.top() >= viewport) << at;
    }
    // Two rows of cards in the default window: the line shows under them.
    AllCourseCardWidget grid;
    grid.setViewportHeight(viewport);
    // 588 is twice the card height of 286 plus 16. Only 35 px remain below the cards, less than
    // the usual 56, and the line still has to fit.
    grid.resizeWidget(588);
    EXPECT_LT(grid.footerTextRect().bottom(), viewport);
}

TEST(CourseCombox, EntriesPickAndClear)
{
    CourseCombox combo;
    combo.addItem(QStringLiteral("全部科目"));
    combo.addItem(QString()); // ignored
    combo.addItem(QStringLiteral("数学"));
    combo.addItem(QStringLiteral("英语"));
    CourseComboxPopupWidget *popup = combo.popup();
    ASSERT_EQ(popup->itemCount(), 3);
    // The first entry has no line above it; later entries draw one as a top border.
    EXPECT_FALSE(popup->itemButton(0)->styleSheet().contains(QStringLiteral("border-top")));
    EXPECT_TRUE(popup->itemButton(1)->styleSheet().contains(QStringLiteral("border-top:0.5px solid #EEEEEE")));

    combo.setText(QStringLiteral("不在列表"));
    // The label takes a text that is not among the entries, so it is not tied to the list.
    EXPECT_EQ(combo.labelText(), QStringLiteral("不在列表"));

    QString labelAtSignal;
    QSignalSpy picked(&combo, &CourseCombox::signalSelectedText);
    // Reads the label inside the slot: it has to be updated before the signal goes out, since
    // receivers may ask for labelText() at once.
    QObject::connect(&combo, &CourseCombox::signalSelectedText, [&]() { labelAtSignal = combo.labelText(); });
    combo.click();
    EXPECT_TRUE(popup->isVisible());
    popup->itemButton(2)->click();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("英语"));
    EXPECT_EQ(labelAtSignal, QStringLiteral("英语"));
    EXPECT_FALSE(popup->isVisible());

    combo.clearItems();
    // Clearing leaves the "all" entry in place, so the list is never without a way back to no
    // filter.
    ASSERT_EQ(popup->itemCount(), 1);
    EXPECT_EQ(popup->itemButton(0)->text(), QStringLiteral("全部科目"));
    combo.addItem(QStringLiteral("语文"));
    // The new entry is again second in the list, so it must get its separator just as before the
    // clearing.
    EXPECT_TRUE(popup->itemButton(1)->styleSheet().contains(QStringLiteral("border-top")));
}

TEST(AllCourseWidget, ColumnMaths)
{
    struct Case
    {
        int width;
        int grid;
    };
    // The result is the number of whole 448 px columns times 448, less 16, the gap after the last
    // card. 895 holds one column and gives 432; 896 holds two and gives 880. A width too small for
    // a column gives -16.
    const Case cases[] = {{0, -16},    {447, -16},  {448, 432},   {895, 432},  {896, 880},
                          {1024, 880}, {1343, 880}, {1344, 1328}, {1920, 1776}};
    for (const Case &c : cases)
        EXPECT_EQ(AllCourseWidget::gridWidthFor(c.width), c.grid) << c.width;

    AllCourseWidget page;
    page.resize(1024, 634);
    page.show();
    // The grid is 16 px wider than the column width: 880 + 16 = 896. The margin is computed from
    // the 880 alone: (1024 - 880) / 2 = 72.
    EXPECT_EQ(page.cardGrid()->width(), 896);
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 72);
    page.resize(1400, 634);
    // Three columns fit now: 1328 + 16 = 1344, with a margin of (1400 - 1328) / 2 = 36.
    EXPECT_EQ(page.cardGrid()->width(), 1344);
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 36);

    const int w = page.width();
    page.resizeLayout(w - 200);
    // The margin is half of what the given width leaves over: 200 / 2 = 100.
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 100);
    page.resizeLayout(w + 200);
    // A width larger than the page would make the margin negative, so the call is ignored and the
    // 100 stays.
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 100);
    page.resizeLayout(w - 10);
    // Half of the remaining 10 would be 5, but the margin comes out as 10. The negative width that
    // follows is ignored too.
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 10);
    page.resizeLayout(-1);
    EXPECT_EQ(page.pageLayout()->contentsMargins().left(), 10);

    // No custom font file lies beside the test: the drop-downs keep the
    // page's sans face, not the serif one an empty family comes to.
    for (CourseCombox *combo : {page.statusCombo(), page.subjectCombo()})
        EXPECT_EQ(QFontInfo(combo->textFont()).family(), QFontInfo(QApplication::font()).family());
}

TEST(AllCourseWidget, FiltersFromDropDownsAndDots)
{
    // This value ends up in the "ryid" of each dot below. It is removed at the end because
    // properties of the application outlast the test.
    qApp->setProperty("ryId", QStringLiteral("ry-7"));
    AllCourseWidget page;
    page.resize(1024, 634);
    page.setCourseList(courseListFixture());
    CourseComboxPopupWidget *subjects = page.subjectCombo()->popup();
    ASSERT_EQ(subjects->itemCount(), 4); // "全部科目" and three named subjects
    EXPECT_EQ(subjects->itemButton(1)->text(), QStringLiteral("数学"));
    CourseComboxPopupWidget *statuses = page.statusCombo()->popup();
    ASSERT_EQ(statuses->itemCount(), 5);
    QStringList statusTexts;
    for (int i = 0; i < statuses->itemCount(); ++i)
        statusTexts << statuses->itemButton(i)->text();
    EXPECT_EQ(statusTexts, (QStringList{"全部课程", "开课中", "未开课", "已结课", "已退课"}));

    QSignalSpy dots(&page, &AllCourseWidget::sglAddDot);
    statuses->itemButton(1)->click();
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_53"));
    // The status is recorded as its number, while the subject's dot further down carries the
    // displayed text.
    EXPECT_EQ(dots.at(0).at(1).toString(), QStringLiteral("{\"ryid\":\"ry-7\",\"userCourseStatus\":1}"));
    EXPECT_EQ(visibleIds(*page.cardGrid()), (QStringList{"101", "104"}));

    subjects->itemButton(1)->click();
    ASSERT_EQ(dots.count(), 2);
    EXPECT_EQ(dots.at(1).at(0).toString(), QStringLiteral("KWOZXJSDZXZB_54"));
    EXPECT_EQ(dots.at(1).at(1).toString(), QStringLiteral("{\"courseSubjects\":\"数学\",\"ryid\":\"ry-7\"}"));
    // The status filter chosen before stays in force, and the subject narrows it further, so 104
    // drops out.
    EXPECT_EQ(visibleIds(*page.cardGrid()), (QStringList{"101"}));

    // "All" entries record no dot.
    statuses->itemButton(0)->click();
    subjects->itemButton(0)->click();
    EXPECT_EQ(dots.count(), 2);
    EXPECT_EQ(visibleIds(*page.cardGrid()).size(), 4);

    // A chosen subject survives a refill that no longer offers it.
    subjects->itemButton(2)->click(); // 英语
    // The refill holds one course, and its empty subject list leaves the drop-down with the "all"
    // entry alone.
    QJsonObject refill = firstCourses(1);
    refill.insert(QStringLiteral("subjectDtoList"), QJsonArray());
    page.setCourseList(refill);
    EXPECT_EQ(subjects->itemCount(), 1);
    EXPECT_EQ(page.subjectFilter(), QStringLiteral("英语"));
    // Course 101 is a maths course, so the English filter that was kept hides the single card.
    EXPECT_TRUE(visibleIds(*page.cardGrid()).isEmpty());

    page.resetFilters();
    EXPECT_EQ(page.subjectCombo()->labelText(), QStringLiteral("全部科目"));
    EXPECT_EQ(page.statusCombo()->labelText(), QStringLiteral("全部课程"));
    page.setCourseList(refill);
    // The same refill that showed nothing before now shows its course, so the reset cleared the
    // stored filter and not just the labels.
    EXPECT_EQ(visibleIds(*page.cardGrid()), (QStringList{"101"}));
    qApp->setProperty("ryId", QVariant());
}

TEST(AllCourseWidget, RelaysCardSignalsAndDownloads)
{
    AllCourseWidget page;
    page.setCourseList(courseListFixture());
    QSignalSpy ids(&page, &AllCourseWidget::sglCourseID);
    QSignalSpy living(&page, &AllCourseWidget::requestForLivingSignal);
    clickWidget(page.cardGrid()->findCard(QStringLiteral("102")));
    // Counted before the live button is used, so it covers the click on card 102 alone.
    EXPECT_EQ(ids.count(), 1);
    page.cardGrid()->findCard(QStringLiteral("104"))->liveButton()->click();
    ASSERT_EQ(living.count(), 1);
    EXPECT_EQ(living.at(0).at(0).toJsonObject().value("diyLessonId").toString(), QStringLiteral("L104-2"));
    EXPECT_EQ(qApp->property("signCloseTime").toLongLong(), 1767351600000LL);
    // The live button has replaced the 102 that the card click stored before, so the property
    // names the course whose lesson is being entered.
    EXPECT_EQ(qApp->property("courseId").toString(), QStringLiteral("104"));

    EXPECT_TRUE(page.updateLessonLiveStatus(QStringLiteral("101"), QStringLiteral("L101-3"), 6));
    EXPECT_TRUE(page.isCourseActive(QStringLiteral("102")));
    page.setScrollValue(0);
    // QScrollArea owns the widget it scrolls, so the grid is deleted along with it.
    EXPECT_EQ(page.scrollArea()->widget(), page.cardGrid());
}
