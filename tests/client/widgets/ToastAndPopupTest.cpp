// The program-wide toast, the confirm popup and its keeper on top.
#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"
#include "widgets/AToastWidget.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPointer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "QtTestHelpers.h"

namespace {

// Polishing first applies the label's style sheet font; without it the metrics could belong to
// another font than the one the label is drawn with, and the widths worked out from them would be
// off.
int textWidth(AToastWidget *toast, const QString &text)
{
    toast->textLabel()->ensurePolished();
    return QFontMetrics(toast->textLabel()->font()).horizontalAdvance(text);
}

} // namespace

TEST(AToastWidget, TextWiderThanTheHostLessFortyWrapsInsideTheHost)
{
    const QString text = "网络连接已断开，请检查网络设置后重试";
    AToastWidget detached;
    detached.showToast(text);
    EXPECT_NE(detached.displayedText(), text); // no host: available width 0
    EXPECT_EQ(detached.textLabel()->toolTip(), text);

    QWidget host;
    AToastWidget toast(&host);
    const int width = textWidth(&toast, text);
    // The text may take the host's width less 40, and both sides of that limit are tried. For a
    // text 300 pixels wide, a host of 340 leaves exactly 300 and keeps one line, while 339 leaves
    // 299 and must wrap.
    host.resize(width + 40, 200);
    toast.showToast(text);
    EXPECT_EQ(toast.displayedText(), text); // exactly as wide: one line
    EXPECT_FALSE(toast.textLabel()->wordWrap());
    host.resize(width + 39, 200);
    toast.showToast(text);
    EXPECT_EQ(toast.displayedText(), text);
    EXPECT_TRUE(toast.textLabel()->wordWrap());
    EXPECT_EQ(toast.textLabel()->toolTip(), text);
    // The toast can cover its whole host, so mouse events have to pass through it to the widgets
    // underneath.
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(AToastWidget, TheChatCooldownHintWrapsWithinTheNarrowSidePanel)
{
    const QString hint = QStringLiteral("消息发送过于频繁，请3秒后再发");
    QWidget panel;
    panel.resize(233, 400);
    panel.show();
    AToastWidget toast;
    toast.setParentWidget(&panel);
    toast.setGeometry(panel.rect());
    toast.showToast(hint);
    toast.show();
    QApplication::processEvents();
    // A panel of 233 leaves 193 pixels for text. Should the font in use make the hint fit there,
    // the wrapping checks below would have nothing to prove, so the test stops here.
    ASSERT_GT(textWidth(&toast, hint), 233 - 40) << "the hint fits: nothing to show";
    QLabel *label = toast.textLabel();
    EXPECT_EQ(toast.displayedText(), hint);
    // The bubble is the label's parent widget. Bubble and label are both mapped into the panel's
    // coordinates, since their own positions are relative to different parents and could not be
    // compared.
    const QRect bubble(label->parentWidget()->mapTo(&panel, QPoint(0, 0)), label->parentWidget()->size());
    EXPECT_TRUE(panel.rect().contains(bubble))
        << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height();
    const QRect text(label->mapTo(&panel, QPoint(0, 0)), label->size());
    EXPECT_TRUE(bubble.contains(text));
    const int lineHeight = QFontMetrics(label->font()).lineSpacing();
    EXPECT_GE(label->height(), 2 * lineHeight) << "the hint is not on two lines";
    // Back to one line for a short text.
    toast.showToast(QStringLiteral("空消息不能发送哦~"));
    QApplication::processEvents();
    EXPECT_FALSE(label->wordWrap());
    // A wrapped text makes the bubble taller, and the next short text has to undo that: wrapping
    // goes off and the height returns to the 38 pixels of a single line.
    EXPECT_EQ(label->parentWidget()->height(), 38);
}

TEST(AToastWidget, MarkupInMessagesIsShownAsText)
{
    // Toasts and popups carry messages from the server and other users.
    const QString hostile = QStringLiteral("<img src=\"file:///etc/hosts\"><h1>老师</h1>");
    QWidget host;
    host.resize(900, 200);
    AToastWidget toast(&host);
    toast.showToast(hostile);
    EXPECT_EQ(toast.displayedText(), hostile);
    // Qt tool tips treat text that looks like markup as rich text, so the check is on what the tip
    // shows and not on the stored string.
    EXPECT_EQ(testsupport::shownToolTip(toast.textLabel()->toolTip()), hostile);
    AMaskPopWidget popup(&host);
    popup.setText(hostile);
    popup.setSubText(hostile);
    EXPECT_EQ(testsupport::labelsShowingMarkup(&toast), QStringList());
    EXPECT_EQ(testsupport::labelsShowingMarkup(&popup), QStringList());
}

TEST(AToastWidget, StaysUntilTheLifeTimeAfterTheLastCall)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    AToastWidget toast;
    toast.setLifeTime(300);
    toast.setParentWidget(&window);
    toast.setGeometry(0, 0, window.width(), window.height());
    toast.showToast("first");
    toast.show();
    // Once it has a parent the toast must be a plain child widget, not a top-level window floating
    // apart from the host.
    EXPECT_FALSE(toast.isWindow());

    QElapsedTimer clock;
    clock.start();
    QTest::qWait(200);
    toast.showToast("second"); // 200 ms later: restarts the life time
    EXPECT_EQ(toast.displayedText(), "second");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !toast.isVisible(); }, 3000));
    // The second call comes at about 200 ms and starts the 300 ms afresh, so the toast should go
    // at about 500 ms. The bound of 480 leaves some room for timer inaccuracy, yet a toast still
    // on its first timer would go at about 300 and fail.
    EXPECT_GE(clock.elapsed(), 480);
    EXPECT_FALSE(toast.isHideTimerActive());
}

TEST(AToastWidget, ProgramWideToastSurvivesItsHosts)
{
    AToastWidget *toast = AToastWidget::instance();
    EXPECT_EQ(AToastWidget::instance(), toast);
    // The guarded pointer turns null if the toast is destroyed, so its survival can be checked
    // without touching a deleted object.
    QPointer<AToastWidget> watch(toast);

    auto *first = new QWidget;
    auto *second = new QWidget;
    toast->setParentWidget(first);
    toast->setParentWidget(second);
    delete first; // an earlier host: the toast stays with the second
    ASSERT_TRUE(watch);
    EXPECT_EQ(toast->parentWidget(), second);

    // A QWidget deletes its children when it is destroyed, so the toast has to leave its parent
    // before that happens; the next test then attaches it to a new host and uses it again.
    delete second; // the current host: the toast is detached, not deleted
    ASSERT_TRUE(watch);
    EXPECT_EQ(toast->parentWidget(), nullptr);

    QWidget third;
    third.resize(500, 300);
    toast->setParentWidget(&third);
    toast->showToast("again");
    EXPECT_EQ(toast->displayedText(), "again");
    // The toast outlives this test while the host is on the stack, so it is detached before the
    // host goes away.
    toast->setParentWidget(nullptr);
}

TEST(AMaskPopWidget, TextsButtonsAndTypes)
{
    QWidget owner;
    AMaskPopWidget popup(&owner);
    popup.setText("确定要退出教室吗？");
    popup.setButtonText("确定");
    EXPECT_EQ(popup.textLabel()->text(), "确定要退出教室吗？");
    EXPECT_EQ(popup.confirmButton()->buttonText(), "确定");
    EXPECT_EQ(popup.confirmButton()->size(), QSize(92, 34));

    popup.setSubText("");
    // The popup is not shown in this test. isHidden() still works then, as it reads the widget's
    // own hidden state, whereas isVisible() would be false for each child whatever the popup did.
    EXPECT_TRUE(popup.subTextLabel()->isHidden());
    popup.setPopType(2);
    EXPECT_TRUE(popup.cancelButton()->isHidden());
    EXPECT_EQ(popup.popType(), 2);
    popup.setSubText("退出后将无法获得奖励");
    EXPECT_FALSE(popup.subTextLabel()->isHidden());
    // The order of these calls matters: type 1 brings the cancel button out, and a later type 2
    // leaves it out. A popup that has once been of type 1 therefore keeps its cancel button.
    popup.setPopType(1);
    EXPECT_FALSE(popup.cancelButton()->isHidden());
    popup.setPopType(2); // does not hide it again
    EXPECT_FALSE(popup.cancelButton()->isHidden());
    // The cancel button has its picture, so it is not an empty button.
    EXPECT_FALSE(popup.cancelButton()->sizeHint().isEmpty());
    EXPECT_EQ(popup.cancelButton()->sizeHint(), QSize(92, 34));

    popup.setTextWordWrap(true, 300);
    EXPECT_TRUE(popup.textLabel()->wordWrap());
    EXPECT_EQ(popup.textLabel()->width(), 300);
}

TEST(AMaskPopWidget, ConfirmAcceptsAndCancelRejects)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    {
        AMaskPopWidget popup(&owner);
        popup.setGeometry(owner.rect());
        popup.setText("确定");
        // exec() blocks in its own event loop, so the click is queued beforehand and runs once
        // that loop is turning. Having the popup as context drops the click if the popup is gone
        // by then.
        QTimer::singleShot(0, &popup, [&] {
            popup.confirmButton()->ensurePolished();
            QTest::mouseClick(popup.confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
        });
        EXPECT_EQ(popup.exec(), QDialog::Accepted);
    }
    {
        AMaskPopWidget popup(&owner);
        popup.setPopType(1);
        popup.setGeometry(owner.rect());
        // The spy has to be connected before the click, because the signal is emitted while the
        // click is being handled.
        QSignalSpy rejected(&popup, &QDialog::rejected);
        popup.show();
        QTest::mouseClick(popup.cancelButton(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_EQ(popup.result(), QDialog::Rejected);
    }
}

TEST(AMaskPopWidget, MissingCustomFontKeepsTheDefaultFamily)
{
    // The test runs without "./kwostudentCustom.TTF" beside it.
    AMaskPopWidget popup;
    popup.setText("提示");
    // With no font loaded the family name stays empty and the style sheet ends right after the
    // property name. The label must still resolve to some family, which is read only after
    // polishing has applied the sheet.
    EXPECT_TRUE(popup.textLabel()->styleSheet().endsWith("font-family:"));
    popup.textLabel()->ensurePolished();
    EXPECT_FALSE(popup.textLabel()->font().family().isEmpty());
    EXPECT_EQ(popup.textLabel()->text(), "提示");
}

// A kept widget goes back on top whenever a sibling shows or is raised,
// those made after the keeper too; hidden, it leaves the order alone; two
// kept siblings do not raise each other without end.
TEST(AboveSiblings, TheKeptWidgetStaysOnTopOfItsSiblings)
{
    QWidget parent;
    parent.resize(200, 200);
    auto *older = new QWidget(&parent);
    auto *kept = new QWidget(&parent);
    new AboveSiblings(kept);
    // Each widget fills the 200 by 200 parent, so the child found at its centre is simply the
    // topmost visible one.
    const auto top = [&parent] { return parent.childAt(100, 100); };
    for (QWidget *w : {older, kept})
        w->setGeometry(0, 0, 200, 200);
    parent.show();
    EXPECT_EQ(top(), kept);
    older->raise();
    EXPECT_EQ(top(), kept) << "a raised sibling";
    auto *newer = new QWidget(&parent);
    newer->setGeometry(0, 0, 200, 200);
    // A child added to a parent that is already visible stays hidden until it is shown, so the
    // keeper has to notice this later show as well.
    newer->show();
    EXPECT_EQ(top(), kept) << "a sibling made and shown later";

    kept->hide();
    older->raise();
    EXPECT_EQ(top(), older) << "hidden, the widget keeps no place";
    kept->show();
    EXPECT_EQ(top(), kept) << "shown again, it comes on top";

    auto *rival = new QWidget(&parent);
    rival->setGeometry(0, 0, 200, 200);
    new AboveSiblings(rival);
    rival->show();
    newer->raise();
    // Both kept widgets have the default rank, so either may win. What counts is that raising the
    // plain sibling returns at all and leaves that sibling below them.
    EXPECT_TRUE(top() == kept || top() == rival);
}

// Kept widgets of different ranks keep their order whatever opens or shows
// in which order: the higher rank on top, every plain sibling below both.
TEST(AboveSiblings, KeptWidgetsStandInTheOrderOfTheirRanks)
{
    QWidget parent;
    parent.resize(200, 200);
    // A negative rank gives a plain widget without a keeper.
    const auto made = [&parent](int rank) {
        auto *w = new QWidget(&parent);
        w->setGeometry(0, 0, 200, 200);
        if (rank >= 0)
            new AboveSiblings(w, rank);
        return w;
    };
    QWidget *low = made(0);
    QWidget *middle = made(1);
    parent.show();
    // Raising a widget moves it to the end of its parent's child list, so the list runs from
    // bottom to top. Prepending turns it round, which puts the topmost first; hidden children are
    // left out.
    const auto order = [&parent] {
        QList<QWidget *> shown;
        for (QObject *child : parent.children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->isVisible())
                shown.prepend(w);
        return shown;
    };
    QWidget *high = made(2);
    high->hide();
    QWidget *plain = made(-1);
    plain->show();
    EXPECT_EQ(order(), (QList<QWidget *>{middle, low, plain})) << "a plain sibling shown last";
    high->show();
    EXPECT_EQ(order(), (QList<QWidget *>{high, middle, low, plain})) << "the highest shown last";
    // Showing the lowest again makes its keeper act, which must not carry it past the higher
    // ranks.
    low->hide();
    low->show();
    EXPECT_EQ(order(), (QList<QWidget *>{high, middle, low, plain})) << "the lowest shown again";
    plain->raise();
    middle->raise();
    EXPECT_EQ(order(), (QList<QWidget *>{high, middle, low, plain})) << "plain and middle raised";
}
