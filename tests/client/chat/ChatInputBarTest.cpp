// The chat input bar and its emoji popup on real widgets.
#include "chat/AChatOperateWidget.h"
#include "chat/HoverDialog.h"

#include <trellis/AImageButton.h>
#include <trellis/PopupBtn.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextCodec>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Counts the bytes of the text in GB18030, where an ASCII letter takes one byte, the CJK
// characters used here two and an emoji four. The input's limit is measured this way, so it holds
// 60 letters but only 30 such CJK characters.
int gb18030Bytes(const QString &text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text).size();
}

// One edit at the end of an input that may already hold text. Whether a toast is due is not
// stored: the test derives it by comparing kept with before + added.
struct LimitCase
{
    const char *name;
    QString before; // already in the input
    QString added;  // typed or pasted at the end in one go
    QString kept;
};

TEST(ChatInputBar, InputIsCutFromTheEndTo60BytesWithOneToast)
{
    const QString cjk30 = QString(30, QChar(0x4F60));
    // In "mixed", 1 + 30 * 2 = 61 bytes, so a whole CJK character goes and 59 bytes stay, not 60.
    // The emoji brings 57 bytes to 61 and is dropped whole, back to 57. In the last case 58 + 2 =
    // 60 just fits, so nothing is cut.
    const LimitCase cases[] = {
        {"61st ASCII character", QString(60, 'a'), "b", QString(60, 'a')},
        {"31st CJK character", cjk30, QString(QChar(0x597D)), cjk30},
        {"long paste", QString(), QString(500, 'x'), QString(60, 'x')},
        {"mixed", "a", QString(30, QChar(0x4F60)), "a" + QString(29, QChar(0x4F60))},
        {"a four-byte character is not split", QString(57, 'a'), QString::fromUtf8("\xF0\x9F\x98\x80"),
         QString(57, 'a')},
        {"exactly 60 bytes stays", QString(58, 'a'), QString(QChar(0x4F60)), QString(58, 'a') + QChar(0x4F60)},
    };
    // codecForName returns null for a codec that Qt lacks, and gb18030Bytes uses the result
    // unchecked.
    ASSERT_TRUE(QTextCodec::codecForName("GB18030"));
    for (const LimitCase &c : cases) {
        AChatOperateWidget bar(0);
        bar.textEdit()->setPlainText(c.before);
        // The spy starts after the first text is set, so that only toasts caused by the insertion
        // are counted.
        QSignalSpy toasts(&bar, &AChatOperateWidget::sigToastTip);
        QTextCursor end(bar.textEdit()->document());
        end.movePosition(QTextCursor::End);
        // A cursor on the document inserts everything as one edit, as a paste does: 500 characters
        // must give one toast, not one for each character too many.
        end.insertText(c.added);
        EXPECT_EQ(bar.textEdit()->toPlainText(), c.kept) << c.name;
        EXPECT_LE(gb18030Bytes(bar.textEdit()->toPlainText()), 60) << c.name;
        const bool cut = c.kept != c.before + c.added;
        // Fatal on a mismatch, because at(0) below needs a recorded toast.
        ASSERT_EQ(toasts.count(), cut ? 1 : 0) << c.name;
        if (cut) {
            EXPECT_EQ(toasts.at(0).at(0).toString(), "不可超过60个字符哦");
        }
    }

    // Typed one key at a time: the 61st key is taken back, once.
    AChatOperateWidget bar(2);
    QSignalSpy toasts(&bar, &AChatOperateWidget::sigToastTip);
    QTest::keyClicks(bar.textEdit(), QString(61, 'k'));
    EXPECT_EQ(bar.textEdit()->toPlainText(), QString(60, 'k'));
    EXPECT_EQ(toasts.count(), 1);
}

TEST(ChatInputBar, ReturnAndTheSendButtonHandOnTheTextWithoutClearingIt)
{
    AChatOperateWidget bar(1);
    QSignalSpy enter(&bar, &AChatOperateWidget::sigEnterSendMsg);
    QSignalSpy send(&bar, &AChatOperateWidget::sigSendButtonClicked);
    QTest::keyClicks(bar.textEdit(), "hello");
    QTest::keyClick(bar.textEdit(), Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the keypad; both have to send.
    QTest::keyClick(bar.textEdit(), Qt::Key_Enter);
    ASSERT_EQ(enter.count(), 2);
    EXPECT_EQ(enter.at(0).at(0).toString(), "hello");
    EXPECT_EQ(bar.textEdit()->toPlainText(), "hello") << "no line break is typed";
    QTest::mouseClick(bar.sendButton(), Qt::LeftButton);
    ASSERT_EQ(send.count(), 1);
    EXPECT_EQ(send.at(0).at(0).toString(), "hello");
    EXPECT_EQ(bar.textEdit()->toPlainText(), "hello");
    // The signals only hand the text on. Clearing is a separate call, so that the receiver can
    // leave a refused text in the input.
    bar.clearInput();
    EXPECT_TRUE(bar.textEdit()->toPlainText().isEmpty());
}

// The button's object name in the popup, the text it sends and the number reported for it in the
// dot's JSON.
struct EmojiButtonCase
{
    const char *button;
    QString sent;
    int btnType;
};

TEST(ChatInputBar, EmojiPopupSendsItsTextAndDotThenCloses)
{
    // The dot takes these ids from properties of the application object, which outlive the test;
    // they are removed again at its end.
    qApp->setProperty("qvzStudentId", "s-9");
    qApp->setProperty("courseId", "c-3");
    // The numbers do not follow the order of the buttons: emoji666 reports 6, while emoji1 and
    // emoji2 report 4 and 5.
    const EmojiButtonCase cases[] = {
        {"emojiSmile", "[em_大笑]", 1}, {"emojiCry", "[em_大哭]", 2}, {"emojiOk", "[em_ok]", 3},
        {"emoji666", "666", 6},         {"emoji1", "1", 4},           {"emoji2", "2", 5},
    };
    QWidget window;
    window.resize(600, 300);
    AChatOperateWidget bar(0, &window);
    bar.setGeometry(100, 200, 400, 40);
    window.show();
    QSignalSpy words(&bar, &AChatOperateWidget::sigHotWordSend);
    QSignalSpy dots(&bar, &AChatOperateWidget::sigAddDot);
    QSignalSpy opened(&bar, &AChatOperateWidget::sigHotButtonClicked);
    for (const EmojiButtonCase &c : cases) {
        QTest::mouseClick(bar.hotButton(), Qt::LeftButton);
        ASSERT_TRUE(bar.popup()->isVisible()) << c.button;
        const QPoint buttonTop = bar.hotButton()->mapToGlobal(QPoint(0, 0));
        // The popup's lower edge meets the button's top, and its left edge lies 277 pixels left of
        // the button's centre. For a button 40 wide at global (300, 500) and a popup 100 high,
        // that is (300 + 20 - 277, 500 - 100) = (43, 400).
        EXPECT_EQ(bar.popup()->pos(),
                  QPoint(buttonTop.x() + bar.hotButton()->width() / 2 - 277, buttonTop.y() - bar.popup()->height()));
        // Emptied for each button, so that a count of 1 belongs to the click that follows.
        words.clear();
        dots.clear();
        auto *button = bar.popup()->findChild<QPushButton *>(c.button);
        ASSERT_TRUE(button) << c.button;
        button->click();
        ASSERT_EQ(words.count(), 1) << c.button;
        EXPECT_EQ(words.at(0).at(0).toString(), c.sent) << c.button;
        ASSERT_EQ(dots.count(), 1) << c.button;
        EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_167");
        const QJsonObject value = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
        EXPECT_EQ(value.value("btnType").toInt(), c.btnType) << c.button;
        EXPECT_EQ(value.value("qvzStudentId").toString(), "s-9");
        EXPECT_EQ(value.value("courseId").toString(), "c-3");
        // This id is not set by the test, so only the presence of its key is checked.
        EXPECT_TRUE(value.contains("diyLessonId"));
        EXPECT_FALSE(bar.popup()->isVisible()) << c.button;
    }
    // This spy is not cleared in the loop: six openings for six cases, so choosing an emoji does
    // not count as another opening.
    EXPECT_EQ(opened.count(), 6);
    // Setting an invalid QVariant removes a dynamic property.
    qApp->setProperty("qvzStudentId", QVariant());
    qApp->setProperty("courseId", QVariant());
}

TEST(ChatInputBar, MutedDiscussionShowsTheNoticeAndGreysTheInput)
{
    AChatOperateWidget bar(2);
    bar.setDiscussionEnabled(false);
    EXPECT_EQ(bar.pages()->currentWidget(), bar.muteNotice());
    EXPECT_EQ(bar.muteNotice()->text(), "禁言期间不能发言");
    EXPECT_FALSE(bar.textEdit()->isEnabled());
    EXPECT_FALSE(bar.sendButton()->isEnabled());
    EXPECT_FALSE(bar.hotButton()->isEnabled());
    bar.setDiscussionEnabled(true);
    EXPECT_EQ(bar.pages()->currentIndex(), 0);
    EXPECT_TRUE(bar.textEdit()->isEnabled());

    // Unlike a muted discussion, this disables the input without turning to the notice page.
    bar.setInputDisabled(true);
    EXPECT_EQ(bar.pages()->currentIndex(), 0) << "greying keeps the page";
    EXPECT_FALSE(bar.textEdit()->isEnabled());

    QSignalSpy filter(&bar, &AChatOperateWidget::sigFilterToggled);
    // click() does nothing on a disabled button, so this also shows that the filter stays usable
    // while the input is greyed.
    bar.filterButton()->click();
    EXPECT_TRUE(bar.isFilterChecked());
    ASSERT_EQ(filter.count(), 1);
    EXPECT_TRUE(filter.at(0).at(0).toBool());
}

TEST(ChatInputBar, FocusInTheInputIsPublishedForTheLiveRoom)
{
    QWidget window;
    AChatOperateWidget bar(0, &window);
    QLineEdit *other = new QLineEdit(&window);
    window.show();
    // A widget gets keyboard focus only in the active window, so the window is made active before
    // setFocus.
    QApplication::setActiveWindow(&window);
    bar.textEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(qApp->property("chatEditFocusIn").toBool());
    // A second widget in the same window takes the focus, which makes the input lose it without
    // deactivating the window.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(qApp->property("chatEditFocusIn").toBool());
}

} // namespace
