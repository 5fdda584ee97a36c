// The chat list and its lines on real widgets.
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "chat/ChatTextTags.h"

#include <trellis/AHoverScrollBar.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Layout and scroll range updates are posted events, and handling one can post the next, so a
// single round may not be enough. Geometry and scroll positions are read after this call.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Builds a line the way the list expects it: emoji tags are replaced before setMessage gets the
// text. The parent owns the line unless the caller deletes it first.
AChatItemWidget *makeLine(QWidget *parent, const QString &name, const QString &text, int role, int listType,
                          int theme = 0)
{
    bool pictures = false;
    auto *line = new AChatItemWidget(parent);
    // These two types get the parent's width, and before setMessage, so that the width is known
    // when the text is set. The parent must therefore have its size already. Other types are left
    // to the layout.
    if (listType == 0 || listType == 2)
        line->setFixedWidth(parent->width());
    line->setMessage(name, replaceEmojiTags(text, pictures), role, listType, theme);
    return line;
}

// The colour of the first character of a line.
QColor prefixColour(const AChatItemWidget &line)
{
    QTextCursor cursor(line.textView()->document());
    // charFormat describes the character before the cursor, so position 1 gives the format of the
    // first character.
    cursor.setPosition(1);
    return cursor.charFormat().foreground().color();
}

// The image sources of a line, in order.
QStringList pictures(const AChatItemWidget &line)
{
    QStringList sources;
    for (QTextBlock block = line.textView()->document()->begin(); block.isValid(); block = block.next()) {
        // An inline picture is stored as a fragment with an image format, so walking the fragments
        // of each block finds pictures between pieces of text.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                sources << format.toImageFormat().name();
        }
    }
    return sources;
}

// One line to build and its expected look. The start field holds the whole shown text, as it is
// compared for equality.
struct PrefixCase
{
    int role;
    int listType;
    int theme;
    QString name;
    QString start;
    QColor colour;
};

TEST(ChatList, LinesStartWithTheirRolePrefixAndShowMarkupAsText)
{
    QWidget host;
    host.resize(400, 300);
    // Types 1 and 3 put the role in square brackets, types 0 and 2 write it with a full-width
    // colon. Roles 1 to 3 ignore the name, role 0 is the system, and role 4 shows the name in
    // half-transparent white or black.
    const PrefixCase cases[] = {
        // Bright tags on a dark ground (theme 0), darker ones on a light ground (theme 1).
        {1, 1, 0, "小明", "[我] 你好", QColor("#1ED278")},
        {1, 1, 1, "小明", "[我] 你好", QColor("#055C2C")},
        {1, 0, 0, "小明", "我：你好", QColor("#1ED278")},
        {2, 3, 0, "王老师", "[主讲] 你好", QColor("#FF8282")},
        {2, 1, 1, "王老师", "[主讲] 你好", QColor("#A31515")},
        {2, 0, 0, "王老师", "主讲：你好", QColor("#FF8282")},
        {3, 1, 0, "李老师", "[学习师] 你好", QColor("#64F0FF")},
        {3, 1, 1, "李老师", "[学习师] 你好", QColor("#005A6B")},
        {3, 2, 0, "李老师", "学习师：你好", QColor("#64F0FF")},
        {0, 1, 0, "", "系统：你好", QColor("#25AFFF")},
        {0, 1, 1, "", "系统：你好", QColor("#0A4C99")},
        {4, 1, 0, "<b>x</b>", "<b>x</b>：你好", QColor(255, 255, 255, 127)},
        {4, 1, 1, "小红", "小红：你好", QColor(0, 0, 0, 127)},
    };
    for (const PrefixCase &c : cases) {
        // The line is a child of host but is deleted first, as the pointer goes at the end of each
        // pass; a deleted child leaves its parent, so host does not delete it again.
        std::unique_ptr<AChatItemWidget> line(makeLine(&host, c.name, "你好", c.role, c.listType, c.theme));
        const QString shown = line->textView()->toPlainText();
        EXPECT_EQ(shown, c.start) << c.role << " " << c.listType;
        // HexArgb includes the alpha value. Without it, the 127 of role 4 would compare equal to a
        // solid colour.
        EXPECT_EQ(prefixColour(*line).name(QColor::HexArgb), c.colour.name(QColor::HexArgb)) << c.role;
        EXPECT_TRUE(line->textView()->isReadOnly());
    }

    // Markup from another member: its characters, next to the emoji picture.
    std::unique_ptr<AChatItemWidget> line(makeLine(&host, "<b>x</b>", "<img src=\"x.png\">[em_ok]", 4, 1));
    EXPECT_TRUE(line->textView()->toPlainText().startsWith("<b>x</b>：<img src=\"x.png\">"));
    // Exactly one source: the typed img element must not load x.png, while the tag behind it still
    // becomes a picture.
    EXPECT_EQ(pictures(*line), QStringList{"imageDir:/emoji/emojiOkChat.png"});
}

TEST(ChatList, ComboTagsBecomeAPictureInFrontAndOtherFirstTagsVanish)
{
    QWidget host;
    host.resize(400, 300);
    std::unique_ptr<AChatItemWidget> combo(makeLine(&host, "", "[liandui_3]加油[em_大笑]", 2, 1));
    // The combo picture is listed ahead of the emoji, and the prefix and text are found unbroken
    // below, so it does not stand between them.
    EXPECT_EQ(pictures(*combo), (QStringList{"imageDir:/combo/combo3.png", "imageDir:/emoji/emojiSmileChat.png"}));
    EXPECT_TRUE(combo->textView()->toPlainText().contains("[主讲] 加油"));
    EXPECT_FALSE(combo->textView()->toPlainText().contains("liandui"));

    std::unique_ptr<AChatItemWidget> other(makeLine(&host, "", "[abc]hi [abc]", 1, 1));
    // Both unknown tags go, the one at the front and its repeat at the end; the space before the
    // second stays.
    EXPECT_EQ(other->textView()->toPlainText(), "[我] hi ");
    EXPECT_TRUE(pictures(*other).isEmpty());

    // The fixed pictures are found through the "imageDir" search path when
    // the line is drawn.
    combo->resize(400, 60);
    combo->grab();
    for (const QString &source : pictures(*combo)) {
        const QVariant image = combo->textView()->document()->resource(QTextDocument::ImageResource, QUrl(source));
        EXPECT_FALSE(image.value<QPixmap>().isNull()) << source.toStdString();
    }
}

TEST(ChatList, EmptyHintFollowsTheListTypeAndClearing)
{
    AChatListWidget list;
    // The hint shows from the start, before any list type is set.
    EXPECT_TRUE(list.isShowingEmptyHint());
    EXPECT_EQ(list.emptyHint()->text(), "暂无消息");
    list.addChatItem(makeLine(&list, "", "a", 1, 1));
    EXPECT_FALSE(list.isShowingEmptyHint());
    list.clearMessages();
    EXPECT_EQ(list.messageCount(), 0);
    EXPECT_TRUE(list.isShowingEmptyHint());

    AChatListWidget overlay;
    // Type 0 lies over other content and shows no hint, neither before its first line nor after
    // clearing.
    overlay.setListType(0);
    EXPECT_FALSE(overlay.isShowingEmptyHint());
    overlay.addChatItem(makeLine(&overlay, "", "a", 1, 0));
    overlay.clearMessages();
    EXPECT_FALSE(overlay.isShowingEmptyHint());
}

TEST(ChatList, OldestLineGoesFirstInBothModes)
{
    for (int mode : {AChatListWidget::StackFromTop, AChatListWidget::GatherAtBottom}) {
        AChatListWidget list;
        list.setDisplayMode(mode);
        for (const char *text : {"one", "two", "three"})
            list.addChatItem(makeLine(&list, "", text, 1, 1));
        list.removeOldest();
        ASSERT_EQ(list.messageCount(), 2) << mode;
        // Positions passed to lineAt start at 0 when stacking from the top but at 1 when gathering
        // at the bottom.
        const int first = mode == AChatListWidget::StackFromTop ? 0 : 1;
        auto *oldest = qobject_cast<AChatItemWidget *>(list.lineAt(first));
        ASSERT_TRUE(oldest);
        EXPECT_EQ(oldest->textView()->toPlainText(), "[我] two") << mode;
    }
}

TEST(ChatList, SidePanelStacksFromTheTopAndTheWheelOverALineScrollsTheList)
{
    AChatListWidget list;
    // A small height, so that the lines added below overflow it and the bar gets a range.
    list.resize(300, 200);
    list.show();
    list.addChatItem(makeLine(&list, "", "first", 1, 1));
    settle();
    EXPECT_EQ(list.lineAt(0)->y(), 0);

    for (int i = 0; i < 30; ++i) {
        list.addChatItem(makeLine(&list, "", QString("line %1").arg(i), 1, 1));
        // Settled after each line, so that the list follows its growth step by step, as with
        // messages arriving one after another.
        settle();
    }
    AHoverScrollBar *bar = list.scrollBar();
    // Without a range, value and maximum would both be 0 and the next check would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "growth shows the newest line";

    // The wheel over a line's text moves the list, not the line.
    auto *line = qobject_cast<AChatItemWidget *>(list.lineAt(list.messageCount() - 1));
    ASSERT_TRUE(line);
    QWidget *viewport = line->textView()->viewport();
    const QPoint at = viewport->mapTo(&list, QPoint(5, 5));
    // Makes sure the text view really is the widget under that point. The list stands at its end,
    // so the last line is in view.
    ASSERT_EQ(list.childAt(at), viewport);
    // As the window system delivers it: to the widget under the mouse,
    // passed on to its parents while nobody accepts it.
    const QPoint local(5, 5);
    // An angle delta of 120 is one notch of a common wheel, turned away from the user, which
    // scrolls up.
    QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marks the event as coming from the window system. QEvent has no public setter for this,
    // hence the helper class from the QtTest header.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(viewport, &wheel); // sendEvent would make it a synthetic one
    settle();
    EXPECT_LT(bar->value(), bar->maximum());

    // A new line while scrolled up jumps back to the bottom.
    list.addChatItem(makeLine(&list, "", "newest", 1, 1));
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < list.messageCount(); ++i)
        EXPECT_DOUBLE_EQ(qobject_cast<AChatItemWidget *>(list.lineAt(i))->opacity(), 1.0) << "no fading in mode 64";
}

// An overlay list on a stand layout: lines gather at the bottom and the
// oldest fade as they reach the top edge.
class OverlayList : public ::testing::Test
{
protected:
    // The size is set before any line is made, because makeLine fixes a line of type 0 to the
    // parent's width, here 343.
    void SetUp() override
    {
        list.setDisplayMode(AChatListWidget::GatherAtBottom);
        list.setListType(0);
        list.setScrollBarFlag(false);
        list.resize(343, 400);
        list.show();
    }
    // Does not settle, so that a test can read what holds right after adding, as the fade test
    // does.
    AChatItemWidget *add(const QString &text)
    {
        AChatItemWidget *line = makeLine(&list, "", text, 1, 0);
        list.addChatItem(line);
        return line;
    }
    // Positions count from 1 here. The cast is not checked, so the position must hold a chat line.
    double opacityAt(int position) const { return qobject_cast<AChatItemWidget *>(list.lineAt(position))->opacity(); }
    AChatListWidget list;
};

TEST_F(OverlayList, ShortMessagesMakeSmallBubblesAtTheBottomRight)
{
    AChatItemWidget *line = add("hi");
    settle();
    // The line spans the full width of the list; the visible bubble is only its text view.
    const QRect bubble = line->textView()->geometry();
    EXPECT_LT(bubble.width(), line->width() / 2);
    EXPECT_EQ(bubble.right(), line->width() - 1) << "the bubble sits at the right";
    EXPECT_EQ(line->geometry().bottom(), list.messagesPage()->height() - 1) << "the first line sits at the bottom";

    // However its width rounds, a short text stays on one line.
    for (const char *text : {"666", "小红：666 abc", "ok ok ok", "一二三四五"}) {
        AChatItemWidget *shortLine = add(text);
        settle();
        // A bubble narrower than its text by a fraction of a pixel would wrap the last character
        // onto a second line.
        EXPECT_EQ(shortLine->textView()->document()->firstBlock().layout()->lineCount(), 1) << text;
        EXPECT_LT(shortLine->textView()->width(), shortLine->width()) << text;
    }

    AChatItemWidget *second = add("again");
    settle();
    EXPECT_LT(line->y(), second->y());
    EXPECT_EQ(second->geometry().bottom(), list.messagesPage()->height() - 1);
}

TEST_F(OverlayList, OldestLinesFadeStepByStepAsTheyReachTheTop)
{
    add("a");
    settle();
    // The height of a line depends on the font, so it is measured and the list sized from it.
    const int h = list.lineAt(1)->height();
    list.clearMessages();
    // Room for ten and a half lines. Eight leave two and a half free and nothing fades; with nine,
    // one and a half are left and the oldest starts to fade; the eleventh pushes the oldest partly
    // over the top edge.
    list.resize(343, 10 * h + h / 2);
    settle();

    // The number of lines in the list and the expected opacity of the three oldest, the oldest
    // first.
    struct Step
    {
        int lines;
        double l1, l2, l3;
    };
    const Step steps[] = {{8, 1.0, 1.0, 1.0}, {9, 0.8, 1.0, 1.0}, {10, 0.6, 0.8, 1.0}, {11, 0.2, 0.6, 0.8}};
    int added = 0;
    for (const Step &step : steps) {
        // Stops one line short of the step. In the first step it adds 7 lines and the eighth comes
        // below; in later steps it adds none, since each needs just one more.
        while (added < step.lines - 1) {
            add("a");
            settle();
            ++added;
        }
        add("a"); // the fade runs as the line is added
        ++added;
        EXPECT_DOUBLE_EQ(opacityAt(1), step.l1) << step.lines;
        EXPECT_DOUBLE_EQ(opacityAt(2), step.l2) << step.lines;
        EXPECT_DOUBLE_EQ(opacityAt(3), step.l3) << step.lines;
        for (int position = 4; position < step.lines; ++position)
            EXPECT_DOUBLE_EQ(opacityAt(position), 1.0) << step.lines;
        settle();
    }
}

TEST_F(OverlayList, ScrolledLinesFadeBelowTheTopEdge)
{
    for (int i = 0; i < 40; ++i) {
        add(QString("m%1").arg(i));
        settle();
    }
    AHoverScrollBar *bar = list.scrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The bar's value is the offset of the visible top edge within the page, in the same
    // coordinates as the lines' geometry.
    const int top = bar->value();
    int t = 0;
    for (int position = 1; position <= list.messageCount(); ++position) {
        // Finds the line that lies on the top edge.
        if (list.lineAt(position)->geometry().contains(0, top))
            t = position;
    }
    // Stays 0 if no line covers the edge, in which case the positions below would mean nothing.
    ASSERT_GT(t, 0);
    // The same 0.2, 0.6 and 0.8 as with eleven lines, but counted from the line at the visible
    // edge and not from the oldest in the list.
    EXPECT_DOUBLE_EQ(opacityAt(t), 0.2);
    EXPECT_DOUBLE_EQ(opacityAt(t + 1), 0.6);
    EXPECT_DOUBLE_EQ(opacityAt(t + 2), 0.8);
    for (int position = t + 3; position <= list.messageCount(); ++position)
        EXPECT_DOUBLE_EQ(opacityAt(position), 1.0) << position;
}

} // namespace
