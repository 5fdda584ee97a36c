// The chat logic on real widgets and the real bridge object (without a
// session: sends are seen in the bridge's call log, messages are emitted as
// the bridge emits them).
#include "chat/AChatBusiness.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"

#include "chat/HoverDialog.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"

#include <trellis/AImageButton.h>
#include "widgets/AToastWidget.h"
#include <calyx/CSDKManager.h>
#include <trellis/PopupBtn.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The role is the bridge's number, not the one a line takes: in these tests 11 is shown as
// lecturer, 13 as tutor and 12 as a student.
CMessageInfo message(const QString &userId, const QString &name, const QString &text, int role)
{
    CMessageInfo info;
    info.userId = userId;
    info.userName = name;
    info.text = text;
    info.role = role;
    return info;
}

// The bridge is a single object for the whole process, so the signal reaches every chat attached
// at that moment. The tests read the list straight afterwards, which relies on the slot running
// within the emit.
void emitFromBridge(const CMessageInfo &info)
{
    emit CSDKManager::GetSDKManagerInst()->sigReceiveIMMsg(QVariant::fromValue(info));
}

QString lineText(const AChatListWidget &list, int index)
{
    const int first = list.displayMode() == AChatListWidget::StackFromTop ? 0 : 1;
    auto *line = qobject_cast<AChatItemWidget *>(list.lineAt(first + index));
    return line ? line->textView()->toPlainText() : QString("<none>");
}

// The sends that reached the bridge, as "SendIMMsg length=N".
QStringList sends(const testsupport::LogCapture &log)
{
    QStringList calls;
    for (const QString &line : log.linesWith("CSDKManager::SendIMMsg")) {
        const int at = line.indexOf("SendIMMsg");
        // Drops what the log puts before the call's name, and the quotes, so that the entries can
        // be compared as plain text.
        calls << line.mid(at).remove('"');
    }
    return calls;
}

// A side-panel layout: list, own input bar, chat logic.
class ChatLogic : public ::testing::Test
{
protected:
    // The window owns the list, the bar and the logic. The widgets are handed over before the room
    // is attached, and the id "s-1" is what later marks messages as the student's own.
    void SetUp() override
    {
        window.resize(800, 600);
        list = new AChatListWidget(&window);
        list->setGeometry(500, 0, 300, 500);
        bar = new AChatOperateWidget(2, &window);
        bar->setGeometry(500, 520, 300, 40);
        chat = new AChatBusiness(&window);
        chat->setToastHost(&window);
        chat->setChatWidgets(list, bar);
        chat->attachRoom(1, 1, "s-1", "小明");
        window.show();
    }
    // These properties belong to the application object and would carry over to later tests: one
    // puts a tag into sent texts, the other redirects sends to the whole room.
    void TearDown() override
    {
        qApp->setProperty("localCombo", QVariant());
        qApp->setProperty("isSpecialCourse", QVariant());
    }
    void type(const QString &text) { bar->textEdit()->setPlainText(text); }
    void pressReturn() { QTest::keyClick(bar->textEdit(), Qt::Key_Return); }
    // Calls the slot of the cooldown timer directly, one call for each second, so that no test has
    // to wait.
    void passSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            chat->popoutIntervalChanged();
    }

    QWidget window;
    AChatListWidget *list = nullptr;
    AChatOperateWidget *bar = nullptr;
    AChatBusiness *chat = nullptr;
};

TEST_F(ChatLogic, EmptyTextsAndFastSendsAreRefusedWithAToastAndKeepTheInput)
{
    testsupport::LogCapture log;
    type("   ");
    pressReturn();
    EXPECT_EQ(chat->lastToastText(), "空消息不能发送哦~");
    EXPECT_TRUE(sends(log).isEmpty());
    EXPECT_EQ(bar->textEdit()->toPlainText(), "   ");

    type("你好");
    pressReturn();
    EXPECT_EQ(sends(log), QStringList{"SendIMMsg length=2"});
    EXPECT_TRUE(bar->textEdit()->toPlainText().isEmpty()) << "a send clears the input";
    // Timers are found by their order among the logic's children: the cooldown first, the one that
    // hides the overlay second. Adding or reordering timers in the logic breaks these lookups.
    auto *cooldown = chat->findChildren<QTimer *>().value(0);
    ASSERT_TRUE(cooldown && cooldown->isActive());
    EXPECT_EQ(cooldown->interval(), 1000);

    // 2.5 s later: two ticks have passed.
    passSeconds(2);
    type("again");
    pressReturn();
    // Five seconds less the two ticks leaves three.
    EXPECT_EQ(chat->lastToastText(), "消息发送过于频繁，请3秒后再发");
    EXPECT_EQ(bar->textEdit()->toPlainText(), "again");
    EXPECT_EQ(sends(log).size(), 1);

    // 5 s after the accepted send it goes out.
    passSeconds(3);
    // The refused text is still in the input, so Return alone sends it. With these three ticks,
    // five have passed since the accepted send.
    pressReturn();
    EXPECT_EQ(sends(log).size(), 2);

    // A special course sends to the whole room.
    passSeconds(5);
    qApp->setProperty("isSpecialCourse", true);
    chat->sendMessage("x");
    EXPECT_EQ(log.count("CSDKManager::SendIMMsgToRoom"), 1);
}

TEST_F(ChatLogic, ComboTagGoesInFrontOfTheText)
{
    struct Case
    {
        // An invalid value stands for a property that is not set.
        QVariant combo;
        int length; // "hi" and its tag
    };
    // No combo, or a combo of 1, adds nothing. For 2, 4 and 6 the tag has 11 characters, as
    // "[liandui_3]" does, giving 2 + 11 = 13. For 7 and 9 it has 13, giving 15.
    const Case cases[] = {{QVariant(), 2}, {1, 2}, {2, 13}, {4, 13}, {6, 13}, {7, 15}, {9, 15}};
    for (const Case &c : cases) {
        testsupport::LogCapture log;
        qApp->setProperty("localCombo", c.combo);
        // The send of the case before started a cooldown; without these ticks this one would be
        // refused and nothing logged.
        passSeconds(5);
        chat->sendMessage("hi");
        EXPECT_EQ(sends(log), QStringList{QString("SendIMMsg length=%1").arg(c.length)}) << c.combo.toInt();
    }
}

// Outside a session the bridge reports the line as not sent: it shows as not
// yet sent until then, then leaves the list, and its text comes back with the
// cursor at its end, so that what is typed next follows it.
TEST_F(ChatLogic, ALineNotSentComesBackWithTheCursorAtItsEnd)
{
    type("你好");
    pressReturn();
    EXPECT_TRUE(bar->textEdit()->toPlainText().isEmpty());
    EXPECT_EQ(chat->pendingCount(), 1);
    EXPECT_EQ(lineText(*list, 0), "[我] 你好" + AChatBusiness::pendingMark());
    // The failure is reported later from the event loop and not within the send, which is why the
    // line could be seen as pending above.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chat->lastToastText() == AChatBusiness::notSentText(); }));
    EXPECT_EQ(bar->textEdit()->toPlainText(), "你好");
    EXPECT_EQ(list->messageCount(), 0);
    EXPECT_EQ(chat->pendingCount(), 0);
    bar->textEdit()->setFocus();
    // Keys are typed at the cursor, so a cursor left at the start would give "ma你好".
    QTest::keyClicks(bar->textEdit(), "ma");
    EXPECT_EQ(bar->textEdit()->toPlainText(), "你好ma");
}

TEST_F(ChatLogic, OfTwoLinesNotSentOneComesBackAndTheOtherStaysMarked)
{
    // Both go out before either is reported: the input holds one of them
    // again, and the other is not lost.
    type("一");
    pressReturn();
    // Ticking by hand runs no event loop, so the first line's failure is not reported yet and both
    // are pending below.
    passSeconds(AChatBusiness::CooldownSeconds);
    type("二");
    pressReturn();
    EXPECT_EQ(chat->pendingCount(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return chat->pendingCount() == 0; }));
    const QString input = bar->textEdit()->toPlainText();
    // The test leaves open which of the two comes back. The other one must stay in the list with
    // the not-sent mark, since the input has room for one text only.
    ASSERT_TRUE(input == "一" || input == "二") << input.toStdString();
    const QString other = input == "一" ? "二" : "一";
    ASSERT_EQ(list->messageCount(), 1);
    EXPECT_EQ(lineText(*list, 0), "[我] " + other + AChatBusiness::notSentMark());
    EXPECT_EQ(chat->lastToastText(), AChatBusiness::notSentText());
}

TEST_F(ChatLogic, ButtonsAndFilterSendTheirDots)
{
    qApp->setProperty("qvzStudentId", "s-9");
    QSignalSpy dots(chat, &AChatBusiness::sigAddDot);
    type("   ");
    QTest::mouseClick(bar->sendButton(), Qt::LeftButton);
    QTest::mouseClick(bar->hotButton(), Qt::LeftButton);
    // Closing the popup without a choice sends no dot: the count below has only the send button,
    // the hot button and two filter clicks.
    bar->popup()->close();
    bar->filterButton()->click();
    EXPECT_EQ(chat->lastToastText(), "已切换为只看老师");
    bar->filterButton()->click();
    EXPECT_EQ(chat->lastToastText(), "已切换为查看全班");
    ASSERT_EQ(dots.count(), 4);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_165") << "also for a refused text";
    EXPECT_EQ(dots.at(1).at(0).toString(), "KWOZXJSDZXZB_164");
    EXPECT_EQ(dots.at(2).at(0).toString(), "KWOZXJSDZXZB_166");
    const QJsonObject checked = QJsonDocument::fromJson(dots.at(2).at(1).toString().toUtf8()).object();
    const QJsonObject unchecked = QJsonDocument::fromJson(dots.at(3).at(1).toString().toUtf8()).object();
    // The filter reports 1 when switched on and 2, not 0, when switched off.
    EXPECT_EQ(checked.value("status").toInt(), 1);
    EXPECT_EQ(unchecked.value("status").toInt(), 2);
    EXPECT_EQ(checked.value("qvzStudentId").toString(), "s-9");
    qApp->setProperty("qvzStudentId", QVariant());
}

TEST_F(ChatLogic, MessagesBecomeLinesByRoleAndTheFilterDropsStudents)
{
    testsupport::LogCapture log;
    emitFromBridge(message("s-1", "别名", "mine", 12));
    emitFromBridge(message("t-1", "王老师", "lecture", 11));
    emitFromBridge(message("t-2", "李老师", "tutor", 13));
    emitFromBridge(message("s-2", "小红", "student", 12));
    // A role number the chat does not know is logged, yet the message is still shown under the
    // sender's name.
    emitFromBridge(message("x-1", "Guest", "odd", 7));
    // A variant that holds no message is logged and adds no line, hence five lines for six calls.
    chat->slotReceiveIMMsg(QVariant(QStringLiteral("not a message")));
    ASSERT_EQ(list->messageCount(), 5);
    EXPECT_EQ(lineText(*list, 0), "[我] mine") << "own id: own line, whatever the name";
    EXPECT_EQ(lineText(*list, 1), "[主讲] lecture");
    EXPECT_EQ(lineText(*list, 2), "[学习师] tutor");
    EXPECT_EQ(lineText(*list, 3), "小红：student");
    EXPECT_EQ(lineText(*list, 4), "Guest：odd");
    EXPECT_TRUE(log.has("Unknown type: 7"));
    EXPECT_TRUE(log.has("Message convert failed!"));

    // Affects only messages that arrive from now on: the student's line already shown stays, and
    // three of the next four are added, 5 + 3 = 8.
    bar->filterButton()->setChecked(true);
    emitFromBridge(message("s-2", "小红", "dropped", 12));
    emitFromBridge(message("t-1", "王老师", "kept", 11));
    emitFromBridge(message("t-2", "李老师", "kept too", 13));
    // Has the same role 12 as the dropped message, but passes because its sender is the student's
    // own id.
    emitFromBridge(message("s-1", "小明", "own kept", 12));
    ASSERT_EQ(list->messageCount(), 8);
    EXPECT_EQ(lineText(*list, 5), "[主讲] kept");
    EXPECT_FALSE(log.text().contains("student")) << "no message text is logged";
}

TEST_F(ChatLogic, AFullListKeeps201Lines)
{
    // One message more than the list holds: m0 is removed to make room, leaving m1 to m201.
    for (int i = 0; i < 202; ++i)
        chat->slotReceiveIMMsg(QVariant::fromValue(message("t-1", "王老师", QString("m%1").arg(i), 11)));
    EXPECT_EQ(list->messageCount(), 201);
    EXPECT_EQ(lineText(*list, 0), "[主讲] m1");
    EXPECT_EQ(lineText(*list, 200), "[主讲] m201");
}

TEST_F(ChatLogic, OversizedMessagesAreCutForShowing)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // In a QString the emoji takes two units. After 499 letters it would fill units 500 and 501,
    // so a cut at 500 would split it; the text ends after the letters, with an ellipsis. The name
    // is cut to 64 characters in the same way.
    emitFromBridge(message("s-2", QString(1000, 'n'), QString(499, 'x') + emoji + QString(100000, 'y'), 12));
    ASSERT_EQ(list->messageCount(), 1);
    const QString shown = lineText(*list, 0);
    EXPECT_EQ(shown, QString(64, 'n') + QChar(0x2026) + "：" + QString(499, 'x') + QChar(0x2026))
        << "cut before a character that does not fit whole";
}

TEST_F(ChatLogic, AttachDetachAndReplayedMessages)
{
    chat->attachRoom(1, 1, "s-1", "小明"); // again: no second connection
    emitFromBridge(message("t-1", "王老师", "live", 11));
    // A second connection to the bridge would have shown this message twice.
    EXPECT_EQ(list->messageCount(), 1);

    type("draft");
    chat->detachRoom();
    EXPECT_EQ(list->messageCount(), 0);
    EXPECT_TRUE(bar->textEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(bar->textEdit()->isEnabled());
    emitFromBridge(message("t-1", "王老师", "after", 11));
    EXPECT_EQ(list->messageCount(), 0);

    // A replay feeds recorded messages straight in.
    chat->slotReceiveIMMsg(QVariant::fromValue(message("t-1", "王老师", "replayed", 11)));
    EXPECT_EQ(list->messageCount(), 1);
    chat->clearMessages();
    EXPECT_EQ(list->messageCount(), 0);

    // A special course's panel brings its own bar: the old one no longer sends.
    AChatOperateWidget panelBar(2);
    chat->setChatWidgets(list, &panelBar);
    // A null bar keeps the one set before and does not remove it: the panel's bar still sends
    // below.
    chat->setChatWidgets(list, nullptr);
    testsupport::LogCapture log;
    // Detaching had greyed this bar. It is enabled again so that Return gets through, and the
    // empty log then shows that the logic no longer listens to it.
    bar->setInputDisabled(false);
    type("old bar");
    pressReturn();
    EXPECT_TRUE(sends(log).isEmpty());
    panelBar.textEdit()->setPlainText("new bar");
    QTest::keyClick(panelBar.textEdit(), Qt::Key_Return);
    EXPECT_EQ(sends(log).size(), 1);
    EXPECT_TRUE(panelBar.textEdit()->toPlainText().isEmpty());
}

TEST_F(ChatLogic, ToastsCoverTheListOrGoUpInASpecialCourse)
{
    chat->setDiscussionEnabled(false, true);
    EXPECT_EQ(chat->lastToastText(), "老师关闭了讨论区，请认真听课");
    EXPECT_EQ(bar->pages()->currentWidget(), static_cast<QWidget *>(bar->muteNotice()));
    ASSERT_TRUE(chat->toast());
    // The toast is a child of the list and fills it, so it covers the messages and not the whole
    // window.
    EXPECT_EQ(chat->toast()->parentWidget(), list);
    EXPECT_EQ(chat->toast()->geometry(), list->rect());
    EXPECT_TRUE(chat->toast()->isVisible());
    EXPECT_EQ(chat->toast()->displayedText(), "老师关闭了讨论区，请认真听课");
    chat->setDiscussionEnabled(true, false);
    EXPECT_TRUE(bar->textEdit()->isEnabled());

    // In a special course the text goes out as a signal, for whoever holds the chat to show. The
    // property is set after the room was attached and still takes effect.
    qApp->setProperty("isSpecialCourse", true);
    QSignalSpy up(chat, &AChatBusiness::signalShowToast);
    chat->setDiscussionEnabled(true, true);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(0).toString(), "老师开启了讨论区");
}

// The student's own long line is shown whole while it waits for the room
// and after: the mark's going builds the line anew, and the new text is
// measured again, in the side panel as in the bubble over the video.
TEST_F(ChatLogic, AnOwnLongLineStaysWholeOnceItsMarkGoes)
{
    const QString text = QStringLiteral("老师，第三题我又算了一遍，得数和书上的不一样，是不是我把单位换算错了？"
                                        "我先把米换成了厘米，再乘以二，最后还要不要除以十呢？"
                                        "第四题也是一样，我算出来是三点五米，可是答案写的是三百五十厘米，"
                                        "这两个是一样的吗？要是考试的时候这样写，会不会算错呢？老师请讲一讲。");
    // The display mode stays the same in both passes, so the line is at position 0 each time.
    for (int listType : {1, 0}) {
        SCOPED_TRACE(listType);
        chat->detachRoom();
        chat->attachRoom(listType, listType == 1 ? 1 : 0, "s-1", "小明");
        // Without a session the bridge reports every send as failed: here
        // the line goes, and the room's copy comes a moment later.
        QObject::disconnect(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigIMMsgSendFailed, chat, nullptr);
        // The second pass follows a send, whose cooldown could refuse the next one.
        passSeconds(AChatBusiness::CooldownSeconds);
        // ASSERT returns only from this lambda, so after a failed check in it the test itself goes
        // on.
        const auto whole = [&](const char *when) {
            testsupport::processEventsFor(300);
            ASSERT_EQ(list->messageCount(), 1) << when;
            auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(0));
            ASSERT_TRUE(line) << when;
            const QTextEdit *view = line->textView();
            // The document's height can be fractional while widgets have whole pixels: a height of
            // 100.4 needs 101.
            const int textHeight = qCeil(view->document()->size().height());
            // The text must really wrap, or the height checks would pass without proving anything.
            EXPECT_GE(view->document()->firstBlock().layout()->lineCount(), 2) << when;
            EXPECT_GE(view->viewport()->height(), textHeight) << when << ": the text is cut";
            // The text view may be tall enough for the text and still reach beyond the line that
            // holds it, so both are checked.
            EXPECT_LE(view->geometry().bottom(), line->height() - 1) << when << ": the line is cut";
        };
        chat->sendMessage(text);
        ASSERT_EQ(chat->pendingCount(), 1);
        whole("sending");
        // The room's copy has the same sender and text, so it settles the pending line and does
        // not add a second one, as the count of 1 in the next check shows.
        emitFromBridge(message("s-1", "小明", text, 12));
        ASSERT_EQ(chat->pendingCount(), 0);
        // Ending with the text's own last eight characters means that no mark follows.
        EXPECT_TRUE(lineText(*list, 0).endsWith(text.right(8)));
        whole("sent");
    }
}

TEST(ChatLogicOverlay, OverlayListShowsOnNewLinesAndHidesLater)
{
    QWidget window;
    window.resize(1220, 686);
    auto *list = new AChatListWidget(&window);
    list->setDisplayMode(AChatListWidget::GatherAtBottom);
    list->setListType(0);
    list->setGeometry(852, 275, 343, 343);
    auto *chat = new AChatBusiness(&window);
    chat->setToastHost(&window);
    // An overlay list works without an input bar.
    chat->setChatWidgets(list, nullptr);
    chat->attachRoom(0, 0, "s-1", "小明");
    window.show();
    // Hidden after the window is shown, so that only the new message can make the list visible
    // again.
    list->hide();

    emitFromBridge(message("s-1", "小明", "你好", 12));
    EXPECT_TRUE(list->isVisible());
    auto *line = qobject_cast<AChatItemWidget *>(list->lineAt(1));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->width(), 343);
    EXPECT_EQ(line->textView()->toPlainText(), "我：你好");
    QTimer *hide = chat->findChildren<QTimer *>().value(1);
    ASSERT_TRUE(hide && hide->isActive());
    EXPECT_EQ(hide->interval(), 6000);
    // Calls the timer's slot directly and does not wait out the six seconds.
    chat->hideTimeout();
    EXPECT_FALSE(list->isVisible());

    chat->showToastTip("tip");
    ASSERT_TRUE(chat->toast());
    // With the overlay list, hidden at this point, the toast lies on the host window and fills it.
    EXPECT_EQ(chat->toast()->parentWidget(), &window);
    EXPECT_EQ(chat->toast()->geometry(), window.rect());
}

TEST(ChatLogicLifetime, WidgetsOrTheLogicGoingFirstEndsCleanly)
{
    // The layout's list and bar go before the logic: later messages, sends and
    // timer ticks find nothing to touch.
    auto window = std::make_unique<QWidget>();
    auto *list = new AChatListWidget(window.get());
    auto *bar = new AChatOperateWidget(0, window.get());
    // Created without a parent, so that the test alone decides when the logic goes, apart from the
    // window.
    auto chat = std::make_unique<AChatBusiness>();
    chat->setToastHost(window.get());
    chat->setChatWidgets(list, bar);
    chat->attachRoom(1, 0, "s-1", "小明");
    chat->sendMessage("hi");
    chat->showToastTip("tip");
    // A QPointer turns null when its object is deleted, which tells a toast that was moved away in
    // time from one that went with the list.
    QPointer<AToastWidget> toast = chat->toast();
    // Deleting a widget deletes its children too, so the toast must have left the list by the time
    // that happens.
    delete list;
    delete bar;
    emitFromBridge(message("t-1", "王老师", "late", 11));
    chat->popoutIntervalChanged();
    chat->hideTimeout();
    chat->sendMessage("late");
    chat->detachRoom();
    EXPECT_TRUE(toast) << "the chat's toast outlives the list it lay on";

    // The logic goes while its cooldown runs and its toast shows.
    chat->attachRoom(1, 0, "s-1", "小明");
    chat.reset();
    EXPECT_FALSE(toast);
    // Qt drops the connections of a destroyed object, so this message finds no receiver. The call
    // after it runs whatever is still queued from the earlier sends.
    emitFromBridge(message("t-1", "王老师", "after", 11));
    QApplication::processEvents();
}

} // namespace
