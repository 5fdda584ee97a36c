// The praise boards of both skins: filling, the own entry, the pages, the
// close button and the cartoon board's slide and flowers.
#include "interactions/ACartoonPraiseWidget.h"
#include "interactions/ANormalPraiseItemWidget.h"
#include "interactions/ANormalPraiseWidget.h"
#include "interactions/APraiseCountWidget.h"
#include "interactions/APraiseEffectWidget.h"
#include "interactions/APraiseItemWidget.h"
#include "widgets/AScatterFlowers.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "QtTestHelpers.h"

namespace {

// Runs one set of praise board tests over two skins, then adds tests for what only one skin has.
// Each Skin entry bundles a factory with small functions that read a cell, so the shared tests
// work through APraiseWidget and never need to know the cell type. Boards are filled by
// setPraiseData with maps from praiseData, then inspected through their grid, pages and signals.
// The student's own id comes from an application property, which the fixture sets before each test
// and clears after it. The skin-specific tests cover the normal board's banner layout and the
// cartoon board's slide and flowers.
struct Skin
{
    // Becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    // Compared through QObject::inherits, so it must be the class name as Qt's meta-object knows
    // it.
    const char *cellClass;
    // The board comes without a parent, so the caller must see to its deletion or let the board
    // close itself.
    std::function<APraiseWidget *()> make;
    // The own entry's mark: highlighted (normal) or badged (cartoon).
    std::function<bool(QWidget *cell)> marked;
    // Gives the label's text, which for a long name is shortened and differs from the name in the
    // data.
    std::function<QString(QWidget *cell)> shownName;
};

// The casts are unchecked: a cell may only be passed to the functions of the skin whose board made
// it.
const Skin kSkins[] = {
    {"normal", "ANormalPraiseItemWidget", [] { return new ANormalPraiseWidget; },
     [](QWidget *cell) { return static_cast<ANormalPraiseItemWidget *>(cell)->isHighlighted(); },
     [](QWidget *cell) { return static_cast<ANormalPraiseItemWidget *>(cell)->nameLabel()->text(); }},
    {"cartoon", "APraiseItemWidget", [] { return new ACartoonPraiseWidget; },
     [](QWidget *cell) { return static_cast<APraiseItemWidget *>(cell)->badge() != nullptr; },
     [](QWidget *cell) { return static_cast<APraiseItemWidget *>(cell)->nameLabel()->text(); }},
};

// GoogleTest finds this by argument-dependent lookup and prints the skin's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const Skin &skin, std::ostream *out)
{
    *out << skin.name;
}

// Entry i gets the id 5000 + i, so with the fixture's own id 5001 the second entry, at row 0 and
// column 1, is the student's. The list is inserted after the extra fields and would replace one
// given there.
QVariantMap praiseData(int entries, const QVariantMap &extra = {})
{
    QVariantList list;
    for (int i = 0; i < entries; ++i)
        list.append(
            QVariantMap{{"studentName", QStringLiteral("学生%1").arg(i)}, {"qvzStudentId", QString::number(5000 + i)}});
    QVariantMap data = extra;
    data.insert("praiseStudentDtoList", list);
    return data;
}

// Searches the widget tree and not the grid, so a cell that was taken out of the layout but not
// deleted is still counted.
QList<QWidget *> cells(APraiseWidget &board, const char *cellClass)
{
    QList<QWidget *> out;
    for (QWidget *child : board.listWidget()->findChildren<QWidget *>())
        if (child->inherits(cellClass))
            out.append(child);
    return out;
}

// Returns null where the grid has nothing, which the tests use to show that a row ends where it
// should.
QWidget *cellAt(APraiseWidget &board, int row, int column)
{
    QLayoutItem *item = board.nameGrid()->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// A board test needs the own id in place before it fills a board. Clearing it afterwards keeps it
// from leaking into other tests of the process.
class PraiseBoard : public ::testing::TestWithParam<Skin>
{
protected:
    void SetUp() override { qApp->setProperty("qvzStudentId", QStringLiteral("5001")); }
    void TearDown() override { qApp->setProperty("qvzStudentId", QVariant()); }
};

} // namespace

TEST_P(PraiseBoard, FillsFourToARowAndARefillLeavesNoOldCell)
{
    const Skin &skin = GetParam();
    std::unique_ptr<APraiseWidget> board(skin.make());
    EXPECT_EQ(board->pages()->currentIndex(), APraiseWidget::ListPage);

    board->setPraiseData(praiseData(5));
    // QPointer turns null when its widget is deleted, so the old cells can be checked after the
    // refill without touching freed memory.
    QList<QPointer<QWidget>> first;
    for (QWidget *cell : cells(*board, skin.cellClass))
        first.append(cell);
    EXPECT_EQ(first.size(), 5); // no empty cells added after 5 entries
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(skin.shownName(cellAt(*board, 0, column)), QStringLiteral("学生%1").arg(column));
    EXPECT_EQ(skin.shownName(cellAt(*board, 1, 0)), QStringLiteral("学生4"));
    EXPECT_EQ(cellAt(*board, 1, 1), nullptr);

    board->setPraiseData(praiseData(0));
    // No event loop is run by the test between the refill and this check, so the old cells have to
    // be gone when setPraiseData returns; a deletion put off until later would fail here.
    for (const QPointer<QWidget> &old : first)
        EXPECT_TRUE(old.isNull());
    const QList<QWidget *> empty = cells(*board, skin.cellClass);
    // An empty list still fills one row with four nameless cells, while five entries got no
    // padding in their second row.
    ASSERT_EQ(empty.size(), 4);
    for (int column = 0; column < 4; ++column)
        EXPECT_TRUE(skin.shownName(cellAt(*board, 0, column)).isEmpty()) << column;
    EXPECT_EQ(cellAt(*board, 1, 0), nullptr);
}

// A list beyond the bound shows its first entries only; refilling it
// leaves only the new cells.
TEST_P(PraiseBoard, AHugeListShowsItsFirstEntries)
{
    const Skin &skin = GetParam();
    std::unique_ptr<APraiseWidget> board(skin.make());
    ASSERT_EQ(APraiseWidget::MaxEntries, 500);
    // The second round refills a board that is already full, so cells left over from the first
    // would double the counts.
    for (int round = 0; round < 2; ++round) {
        board->setPraiseData(praiseData(20000));
        EXPECT_EQ(cells(*board, skin.cellClass).size(), APraiseWidget::MaxEntries);
        EXPECT_EQ(board->nameGrid()->count(), APraiseWidget::MaxEntries);
        EXPECT_TRUE(skin.marked(cellAt(*board, 0, 1)));
        // The last entry shown is number 499, at row 499 / 4 = 124 and column 499 % 4 = 3. Row 125
        // must therefore be empty.
        const int last = APraiseWidget::MaxEntries - 1;
        EXPECT_EQ(skin.shownName(cellAt(*board, last / 4, last % 4)), QStringLiteral("学生%1").arg(last));
        EXPECT_EQ(cellAt(*board, last / 4 + 1, 0), nullptr);
    }
    board->setPraiseData(praiseData(2));
    // Two entries are padded with blank cells to a full row of four. The grid's own count shows
    // that no layout items stayed behind from the 500.
    EXPECT_EQ(cells(*board, skin.cellClass).size(), 4);
    EXPECT_EQ(board->nameGrid()->count(), 4);
}

TEST_P(PraiseBoard, MarksTheOwnIdNotTheOwnName)
{
    const Skin &skin = GetParam();
    std::unique_ptr<APraiseWidget> board(skin.make());
    const QString longName = QStringLiteral("一个名字非常非常非常非常长的学生<b>x</b>");
    // Two entries share a name and differ in id, the third has no id at all and the fourth an
    // empty one. Only the second matches the own id 5001.
    board->setPraiseData(
        QVariantMap{{"praiseStudentDtoList",
                     QVariantList{QVariantMap{{"studentName", "小明"}, {"qvzStudentId", "9999"}},
                                  QVariantMap{{"studentName", "小明"}, {"qvzStudentId", "5001"}},
                                  QVariantMap{{"studentName", longName}}, QVariantMap{{"qvzStudentId", ""}}}}});
    EXPECT_FALSE(skin.marked(cellAt(*board, 0, 0)));
    EXPECT_TRUE(skin.marked(cellAt(*board, 0, 1)));
    EXPECT_FALSE(skin.marked(cellAt(*board, 0, 2)));
    EXPECT_FALSE(skin.marked(cellAt(*board, 0, 3)));
    // The name is too long for its cell and has to end in an ellipsis (U+2026). Its b tags must
    // not be taken as rich text by a label.
    const QString shown = skin.shownName(cellAt(*board, 0, 2));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(testsupport::labelsShowingMarkup(board.get()).isEmpty());

    // Without an own id no entry is the student's, not even one without an id.
    qApp->setProperty("qvzStudentId", QVariant());
    // Here both ids are missing; a plain comparison would find them equal and mark a stranger's
    // entry.
    board->setPraiseData(QVariantMap{{"praiseStudentDtoList", QVariantList{QVariantMap{{"studentName", "小红"}}}}});
    EXPECT_FALSE(skin.marked(cellAt(*board, 0, 0)));
}

TEST_P(PraiseBoard, IntervalAndEncourageLineComeFromTheData)
{
    const Skin &skin = GetParam();
    std::unique_ptr<APraiseWidget> board(skin.make());
    QSignalSpy interval(board.get(), &APraiseWidget::sigPraiseInterval);
    board->setPraiseData(praiseData(1, {{"timeInterval", 3000}, {"encourage", "<i>加油</i>"}}));
    // Data without an interval or an encourage line resets both: 0 is signalled and the earlier
    // text is cleared, not kept from the last fill.
    board->setPraiseData(praiseData(1));
    ASSERT_EQ(interval.size(), 2);
    EXPECT_EQ(interval.at(0).at(0).toInt(), 3000);
    EXPECT_EQ(interval.at(1).at(0).toInt(), 0);
    EXPECT_EQ(board->praiseEffect()->reportTimer().interval(), 0);
    EXPECT_TRUE(board->encourageLabel()->text().isEmpty());
    board->setPraiseData(praiseData(1, {{"encourage", "<i>加油</i>"}}));
    EXPECT_EQ(board->encourageLabel()->text(), QStringLiteral("<i>加油</i>"));
    // The tags from the data are shown as typed, because the label is fixed to plain text.
    EXPECT_EQ(board->encourageLabel()->textFormat(), Qt::PlainText);

    // The server's interval is raised to the floor; none stays none.
    for (const int given : {10, 1, 999, 1000, 1500, -3}) {
        interval.clear();
        board->setPraiseData(praiseData(1, {{"timeInterval", given}}));
        ASSERT_EQ(interval.size(), 1);
        // With a floor of 1000, 10 and 999 become 1000 and 1500 stays. -3 is signalled unchanged,
        // but the timer gets 0, since the expected timer value is never below 0.
        const int expected = given > 0 ? qMax(given, APraiseWidget::MinIntervalMs) : given;
        EXPECT_EQ(interval.at(0).at(0).toInt(), expected) << given;
        EXPECT_EQ(board->praiseEffect()->reportTimer().interval(), qMax(0, expected)) << given;
    }
    EXPECT_EQ(APraiseWidget::MinIntervalMs, 1000);

    QSignalSpy added(board.get(), &APraiseWidget::sigPraiseCountAdd);
    board->setThumbUpTotalCount(1000);
    EXPECT_EQ(board->praiseEffect()->countWidget()->badgeText(), QStringLiteral("999+"));
    // The last interval given was -3, so the report timer stands at 0 and the click is reported at
    // the next turn of the event loop, well within the second allowed.
    board->praiseEffect()->onPraiseClicked();
    EXPECT_TRUE(testsupport::waitForSignal(added, 1000));
    // A total at the top of the int range stays there.
    board->setThumbUpTotalCount(std::numeric_limits<int>::max());
    board->praiseEffect()->onPraiseClicked();
    EXPECT_EQ(board->praiseEffect()->countWidget()->count(), std::numeric_limits<int>::max());
}

TEST_P(PraiseBoard, FailedListOffersRetryThroughTheLoadingPage)
{
    const Skin &skin = GetParam();
    std::unique_ptr<APraiseWidget> board(skin.make());
    board->resize(900, 700);
    // isVisible is true only when the parents are shown too, so without this the checks for hidden
    // parts would pass for the wrong reason.
    board->show();
    board->showRetryPage();
    EXPECT_EQ(board->pages()->currentIndex(), APraiseWidget::RetryPage);
    EXPECT_FALSE(board->praiseEffect()->isVisible());
    EXPECT_FALSE(board->encourageLabel()->isVisible());
    QLabel *lost = nullptr;
    for (QLabel *label : board->pages()->widget(APraiseWidget::RetryPage)->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("神马情况，数据迷路了…"))
            lost = label;
    EXPECT_NE(lost, nullptr);

    QSignalSpy retry(board.get(), &APraiseWidget::sigRetryClicked);
    auto *retryButton = board->pages()->widget(APraiseWidget::RetryPage)->findChild<AColorRadiusButton *>();
    ASSERT_NE(retryButton, nullptr);
    EXPECT_EQ(retryButton->buttonText(), QStringLiteral("重试"));
    QTest::mouseClick(retryButton, Qt::LeftButton, {}, retryButton->rect().center());
    EXPECT_EQ(retry.size(), 1);
    // The click itself switches to the loading page; no answer or further call is needed for that.
    EXPECT_EQ(board->pages()->currentIndex(), APraiseWidget::LoadingPage);

    board->setPraiseData(praiseData(2));
    // Besides changing the page, this brings back the thumb-up area and the encourage line that
    // the retry page had hidden.
    board->showPraiseList();
    EXPECT_EQ(board->pages()->currentIndex(), APraiseWidget::ListPage);
    EXPECT_TRUE(board->praiseEffect()->isVisible());
    EXPECT_TRUE(board->encourageLabel()->isVisible());
}

TEST_P(PraiseBoard, CloseButtonWaitsTwentySecondsThenRemovesTheBoard)
{
    const Skin &skin = GetParam();
    // The board deletes itself when closed, so a unique_ptr here would delete it a second time.
    // The QPointer only watches it.
    QPointer<APraiseWidget> board = skin.make();
    board->resize(900, 700);
    board->show();
    AImageButton *close = board->closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    EXPECT_TRUE(board->closeRevealTimer()->isActive());
    // Has to be read before the timer is restarted below, since start(0) replaces the interval.
    EXPECT_EQ(board->closeRevealTimer()->interval(), APraiseWidget::CloseRevealMs);
    EXPECT_EQ(APraiseWidget::CloseRevealMs, 20000);

    board->closeRevealTimer()->start(0); // the twenty seconds are over
    ASSERT_TRUE(testsupport::waitUntil([&] { return close->isVisible(); }, 2000));
    // The spy is set up before the click so that the signal cannot be missed, however soon the
    // deletion comes.
    QSignalSpy destroyed(board.data(), &QObject::destroyed);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_TRUE(testsupport::waitForSignal(destroyed, 3000));
    EXPECT_TRUE(board.isNull());
}

// Uses the skin's name as the suffix, so a test reads
// Skins/PraiseBoard.MarksTheOwnIdNotTheOwnName/cartoon instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Skins, PraiseBoard, ::testing::ValuesIn(kSkins),
                         [](const ::testing::TestParamInfo<Skin> &info) { return std::string(info.param.name); });

TEST(ANormalPraiseWidget, TitleAndEncourageLineStandOnTheBannerAtEveryBoardWidth)
{
    // A short line, and one that wraps to three lines and more.
    const QString lines[] = {QStringLiteral("继续加油，下次还有你"),
                             QStringLiteral("恭喜入榜，再接再厉哦！老师看到了你这节课认真听讲、积极举手回答问题，"
                                            "下一节课也要继续保持，争取再次登上表扬榜，和同学们一起进步。"
                                            "回家后记得复习今天学过的内容，把错题整理到错题本上，"
                                            "遇到不会的题目可以在群里问老师，我们下节课见")};
    for (const QSize size : {QSize(1100, 600), QSize(900, 560), QSize(700, 480)})
        for (const QString &line : lines) {
            // Both traces appear in a failure message and tell which board width and which line
            // length it belongs to.
            SCOPED_TRACE(size.width());
            SCOPED_TRACE(line.size());
            ANormalPraiseWidget board;
            board.resize(size);
            board.setPraiseData(praiseData(6, {{"encourage", line}}));
            board.showPraiseList();
            board.show();
            // Lets the pending show and layout events run, as the positions measured below are
            // only settled after them.
            QApplication::processEvents();
            ABorderLabel *banner = nullptr;
            // The banner is known by its picture's file name, so renaming that picture means
            // changing this test too.
            for (ABorderLabel *label : board.findChildren<ABorderLabel *>())
                if (label->imagePath().endsWith(QStringLiteral("praiseBG.png")))
                    banner = label;
            ASSERT_NE(banner, nullptr);
            QLabel *title = nullptr;
            for (QLabel *label : board.findChildren<QLabel *>())
                if (label->text() == QStringLiteral("表扬榜"))
                    title = label;
            ASSERT_NE(title, nullptr);
            // Widgets may have different parents, so their rectangles are all mapped to the
            // board's coordinates before they are compared.
            const auto onBoard = [&](QWidget *w) { return QRect(w->mapTo(&board, QPoint(0, 0)), w->size()); };
            const QRect bannerRect = onBoard(banner);
            EXPECT_EQ(bannerRect.width(), board.width()) << "the banner does not span the board";
            EXPECT_TRUE(bannerRect.contains(onBoard(title))) << "the title runs off the banner";
            EXPECT_TRUE(bannerRect.contains(onBoard(board.encourageLabel())))
                << "the encourage line runs off the banner";
            const QString folder = QString::fromUtf8(KWO_REWARDS_SCREENSHOTS);
            QDir().mkpath(folder);
            // The name holds the board's width and the line's length, such as
            // praiseNormal1100-10.png for the short line, so the six pictures do not overwrite one
            // another.
            board.grab().save(folder + QStringLiteral("/praiseNormal%1-%2.png").arg(size.width()).arg(line.size()));
        }
}

TEST(ACartoonPraiseWidget, FlowersStartOnceTheListIsOnScreen)
{
    // Slide-in ending on the list page.
    {
        QWidget room;
        room.resize(1000, 800);
        room.show();
        // The room owns the board and deletes it at the end of the block if it is still there.
        auto *board = new ACartoonPraiseWidget(&room);
        board->setGeometry(100, 50, 800, 700);
        board->setPraiseData(praiseData(3));
        board->showPraiseList();
        // Showing the list is not enough before the board has slid in; the flowers wait for the
        // slide to end.
        EXPECT_FALSE(board->flowersStarted());
        board->showWithAnimation();
        // The slide starts one board height below the resting place, at y = 50 + 700 = 750, and
        // ends at the y of 50 set by setGeometry.
        EXPECT_EQ(board->pos(), QPoint(100, 750));
        EXPECT_FALSE(board->flowersStarted());
        ASSERT_TRUE(testsupport::waitUntil([&] { return board->flowersStarted(); }, 3000));
        EXPECT_EQ(board->pos(), QPoint(100, 50));
        // The effect plays once, then goes.
        EXPECT_TRUE(testsupport::waitUntil([&] { return board->flowers() == nullptr; }, 8000));
    }
    // Slide-in ending on the retry page: nothing; the retried list starts them.
    {
        QWidget room;
        room.resize(1000, 800);
        room.show();
        auto *board = new ACartoonPraiseWidget(&room);
        board->setGeometry(100, 50, 800, 700);
        board->showRetryPage();
        board->showWithAnimation();
        // An animation that never started is Stopped as well, so this wait means something only
        // after showWithAnimation.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return board->showAnimation()->state() == QAbstractAnimation::Stopped; }, 3000));
        EXPECT_FALSE(board->flowersStarted());
        // Called directly in place of a click on the retry button, as the shared tests already
        // cover the button.
        board->onRetryClicked();
        board->setPraiseData(praiseData(3));
        board->showPraiseList();
        // The slide is long over, so showing the list starts the flowers at once, with no waiting.
        EXPECT_TRUE(board->flowersStarted());
        // Sliding out removes the board, also while its flowers fall.
        QPointer<ACartoonPraiseWidget> guard = board;
        QSignalSpy destroyed(board, &QObject::destroyed);
        board->hideWithAnimation();
        EXPECT_TRUE(testsupport::waitForSignal(destroyed, 3000));
        EXPECT_TRUE(guard.isNull());
    }
}
