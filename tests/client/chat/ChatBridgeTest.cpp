// The classroom chat over the real bridge and our own SDK: the local school
// server, a broker and a student logged in to room 880001. The student's
// sends are heard on the room's chat topic; the room's copies come back on
// its down topic, as the server sends them to every member.
#include "chat/AChatBusiness.h"
#include "chat/AChatItemWidget.h"
#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"

#include "BridgeSessionSupport.h"
#include "QtTestHelpers.h"

#include <trellis/AImageButton.h>
#include "widgets/AToastWidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::waitUntil;

QStringList pictures(const AChatItemWidget *line)
{
    QStringList sources;
    for (QTextBlock block = line->textView()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                sources << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return sources;
}

// The room's copy of a chat line: the wire text the student sent, with the
// sender and the text replaced.
std::string roomCopy(const std::string &sent, const QString &userId, const QString &name, int role, const QString &text)
{
    const size_t bar = sent.find('|');
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(sent.substr(bar + 1))).object();
    QJsonObject user = json.value("user").toObject();
    user.insert("id", userId);
    user.insert("name", name);
    user.insert("role", role);
    json.insert("user", user);
    json.insert("body", QString::fromUtf8(QJsonDocument(QJsonObject{{"text", text}}).toJson(QJsonDocument::Compact)));
    json.insert("code", QString("copy-%1").arg(qHash(text)));
    return sent.substr(0, bar + 1) + QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// The text inside a heard chat line.
QString sentText(const std::string &sent)
{
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(sent.substr(sent.find('|') + 1))).object();
    return QJsonDocument::fromJson(json.value("body").toString().toUtf8()).object().value("text").toString();
}

class ChatOverBridge : public calyxtest::BridgeSession
{
protected:
    void SetUp() override
    {
        BridgeSession::SetUp();
        window.resize(1220, 718);
        sitList = new AChatListWidget(&window);
        sitList->setGeometry(957, 0, 263, 600);
        sitBar = new AChatOperateWidget(2, &window);
        sitBar->setGeometry(957, 640, 263, 40);
        sit = new AChatBusiness(&window);
        sit->setToastHost(&window);
        sit->setChatWidgets(sitList, sitBar);

        standList = new AChatListWidget(&window);
        standList->setDisplayMode(AChatListWidget::GatherAtBottom);
        standList->setListType(0);
        standList->setGeometry(500, 275, 343, 343);
        stand = new AChatBusiness(&window);
        stand->setToastHost(&window);
        stand->setChatWidgets(standList, nullptr);
        window.show();
    }
    void TearDown() override
    {
        qApp->setProperty("localCombo", QVariant());
        BridgeSession::TearDown();
    }
    void attach()
    {
        sit->attachRoom(1, 1, calyxtest::kStudent, "小明");
        stand->attachRoom(0, 0, calyxtest::kStudent, "小明");
    }
    // Types the text into the sit bar and presses Return; the wire text
    // heard on the chat topic ("" when nothing was heard).
    std::string typeAndSend(const QString &text)
    {
        if (!harness().listen(harness().topic("chat")))
            return {};
        sitBar->textEdit()->setPlainText(text);
        QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
        const std::string heard = harness().nextHeard(10000);
        harness().stopListening();
        const std::string prefix = harness().topic("chat") + " ";
        return heard.rfind(prefix, 0) == 0 ? heard.substr(prefix.size()) : std::string();
    }
    AChatItemWidget *lastLine(AChatListWidget *list) const
    {
        const int first = list->displayMode() == AChatListWidget::StackFromTop ? 0 : 1;
        return qobject_cast<AChatItemWidget *>(list->lineAt(first + list->messageCount() - 1));
    }
    QString lastText(AChatListWidget *list) const
    {
        AChatItemWidget *line = lastLine(list);
        return line ? line->textView()->toPlainText() : QString();
    }
    // The room's copy of every line sent has come back.
    bool heardBack() const { return sitList->messageCount() > 0 && sit->pendingCount() == 0; }
    void skipCooldown()
    {
        for (int i = 0; i < AChatBusiness::CooldownSeconds; ++i)
            sit->popoutIntervalChanged();
    }

    QWidget window;
    AChatListWidget *sitList = nullptr;
    AChatOperateWidget *sitBar = nullptr;
    AChatBusiness *sit = nullptr;
    AChatListWidget *standList = nullptr;
    AChatBusiness *stand = nullptr;
};

TEST_F(ChatOverBridge, TypedTextReturnsAsOwnLineAndOthersShowByRoleAsText)
{
    ASSERT_TRUE(login());
    attach();

    const std::string sent = typeAndSend("你好");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sentText(sent), "你好");
    ASSERT_TRUE(publishUntil(sent, [&] { return sitList->messageCount() > 0 && standList->messageCount() > 0; }));
    settle(200);
    ASSERT_EQ(sitList->messageCount(), 1) << "each message arrives once";
    EXPECT_EQ(lastText(sitList), "[我] 你好");
    EXPECT_EQ(lastText(standList), "我：你好");
    EXPECT_TRUE(lastLine(standList)->textView()->styleSheet().contains("rgba(0,0,0,0.6)")) << "a bubble";

    // The lecturer.
    ASSERT_TRUE(harness().publish(harness().downTopic(), roomCopy(sent, "tav_t_1", "王老师", 11, "上课")));
    ASSERT_TRUE(waitUntil([&] { return sitList->messageCount() == 2; }));
    EXPECT_EQ(lastText(sitList), "[主讲] 上课");
    QTextCursor cursor(lastLine(sitList)->textView()->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor("#A31515")) << "the tag on a light ground";

    // A member whose name and text look like markup: shown as characters,
    // beside the emoji picture.
    ASSERT_TRUE(harness().publish(harness().downTopic(),
                                  roomCopy(sent, "tav_s_2", "<b>x</b>", 12, "<img src=\"x.png\">[em_ok]")));
    ASSERT_TRUE(waitUntil([&] { return sitList->messageCount() == 3; }));
    EXPECT_TRUE(lastText(sitList).startsWith("<b>x</b>：<img src=\"x.png\">")) << lastText(sitList).toStdString();
    EXPECT_EQ(pictures(lastLine(sitList)), QStringList{"imageDir:/emoji/emojiOkChat.png"});

    // Teachers only: a student's message is dropped, a teacher's shown.
    sitBar->filterButton()->setChecked(true);
    ASSERT_TRUE(harness().publishLines(harness().downTopic(), {roomCopy(sent, "tav_s_3", "小红", 12, "dropped"),
                                                               roomCopy(sent, "tav_t_1", "王老师", 11, "after")}));
    ASSERT_TRUE(waitUntil([&] { return lastText(sitList) == "[主讲] after"; }));
    EXPECT_EQ(sitList->messageCount(), 4);
    EXPECT_EQ(lastText(standList), "主讲：after");
    EXPECT_EQ(standList->messageCount(), 5) << "the overlay has no filter button";
}

TEST_F(ChatOverBridge, ComboTagsAndRefusedSends)
{
    ASSERT_TRUE(login());
    attach();

    qApp->setProperty("localCombo", 4);
    const std::string four = typeAndSend("加油");
    EXPECT_EQ(sentText(four), "[liandui_4]加油");
    ASSERT_TRUE(publishUntil(four, [&] { return heardBack(); }));
    EXPECT_EQ(pictures(lastLine(sitList)), QStringList{"imageDir:/combo/combo4.png"});
    EXPECT_TRUE(lastText(sitList).endsWith("[我] 加油"));

    skipCooldown();
    qApp->setProperty("localCombo", 9);
    const std::string streak = typeAndSend("666");
    EXPECT_EQ(sentText(streak), "[liandui_666]666");

    // Refused: spaces, then a send 2.5 s after the accepted one.
    skipCooldown();
    ASSERT_TRUE(harness().listen(harness().topic("chat")));
    sitBar->textEdit()->setPlainText("   ");
    QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
    EXPECT_EQ(sit->lastToastText(), "空消息不能发送哦~");
    sit->sendMessage("ok");
    sit->popoutIntervalChanged();
    sit->popoutIntervalChanged();
    sit->sendMessage("too fast");
    EXPECT_EQ(sit->lastToastText(), "消息发送过于频繁，请3秒后再发");
    const std::string heard = harness().nextHeard(5000);
    EXPECT_NE(heard.find("ok"), std::string::npos) << heard;
    EXPECT_TRUE(harness().nextHeard(800).empty()) << "only the accepted text went out";
    harness().stopListening();
}

// With the broker down the line cannot go out: the student is told, the
// text stays in the input, and once the broker is back the same text goes
// out with one more press of Return.
TEST_F(ChatOverBridge, ALineSentWhileTheBrokerIsDownIsToldAndKept)
{
    ASSERT_TRUE(login());
    attach();
    const std::string sent = typeAndSend("hi");
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(publishUntil(sent, [&] { return heardBack(); }));
    skipCooldown();

    harness().broker().stop();
    settle(1500);
    // Text typed before the report comes is not overwritten.
    sitBar->textEdit()->setPlainText("再试");
    QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
    sitBar->textEdit()->setPlainText("new");
    ASSERT_TRUE(waitUntil([&] { return sit->lastToastText() == AChatBusiness::notSentText(); }, 5000))
        << sit->lastToastText().toStdString();
    EXPECT_EQ(sitBar->textEdit()->toPlainText(), "new");
    EXPECT_TRUE(stand->lastToastText().isEmpty()) << "only the chat that sent it answers";
    EXPECT_EQ(sitList->messageCount(), 2) << "the line that could not come back stays on the list";

    // The typed text comes back into the input.
    sitBar->textEdit()->clear();
    sitBar->textEdit()->setPlainText("还在吗");
    QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sitBar->textEdit()->toPlainText() == "还在吗"; }, 5000))
        << "the typed text was wiped";
    EXPECT_EQ(sit->lastToastText(), AChatBusiness::notSentText());
    EXPECT_EQ(sitList->messageCount(), 2);
    ASSERT_NE(sit->toast(), nullptr);
    EXPECT_TRUE(sit->toast()->isVisible());
    const QRect toastArea(sit->toast()->mapTo(&window, QPoint(0, 0)), sit->toast()->size());
    EXPECT_TRUE(window.rect().contains(toastArea)) << "the toast is cut by the window";
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/chat-not-sent.png"));

    // Back: once a room message comes through again, Return sends the kept
    // text.
    ASSERT_TRUE(harness().broker().restart());
    bool back = false;
    for (int i = 0; i < 4 && !back; ++i)
        back = publishUntil(roomCopy(sent, "tav_t_1", "王老师", 11, "back"),
                            [&] { return lastText(sitList) == "[主讲] back"; });
    ASSERT_TRUE(back);
    ASSERT_TRUE(harness().listen(harness().topic("chat")));
    QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
    const std::string heard = harness().nextHeard(10000);
    harness().stopListening();
    const std::string prefix = harness().topic("chat") + " ";
    ASSERT_EQ(heard.rfind(prefix, 0), 0u) << heard;
    EXPECT_EQ(sentText(heard.substr(prefix.size())), "还在吗");
    EXPECT_TRUE(sitBar->textEdit()->toPlainText().isEmpty());
}

// A broker that hangs takes nothing while the connection still looks open:
// a line sent then shows as not yet sent, and when its copy has not come back
// within the send bound it is taken off the list, told, and kept in the
// input with the cursor at its end. The broker frozen for a short stall, and
// for longer than the signalling's keep-alive.
struct Hang
{
    const char *name;
    int keepAliveSeconds;
    int frozenBeforeSendMs;
};

class ChatOverHangingBroker : public ChatOverBridge, public ::testing::WithParamInterface<Hang>
{
protected:
    void SetUp() override
    {
        ChatOverBridge::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        keepAliveSeconds = harness().options().keepAliveTime;
        ready = true;
    }
    void TearDown() override
    {
        // Whatever failed, the next test finds the broker awake and the
        // keep-alive as it was.
        if (ready) {
            harness().broker().resume();
            harness().setKeepAliveTime(keepAliveSeconds);
        }
        ChatOverBridge::TearDown();
    }
    int keepAliveSeconds = 0;
    bool ready = false;
};

TEST_P(ChatOverHangingBroker, ALineNotTakenShowsAsNotYetSentThenIsToldAndKept)
{
    const Hang hang = GetParam();
    ASSERT_TRUE(harness().setKeepAliveTime(hang.keepAliveSeconds));
    ASSERT_TRUE(login());
    attach();
    const int bound = 4000;
    sit->setSendBound(bound);
    const std::string sent = typeAndSend("hi");
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(publishUntil(sent, [&] { return heardBack(); }));
    skipCooldown();

    harness().broker().pause();
    settle(hang.frozenBeforeSendMs);
    sitBar->textEdit()->setPlainText("还在吗");
    QTest::keyClick(sitBar->textEdit(), Qt::Key_Return);
    if (sit->pendingCount() == 1) {
        EXPECT_TRUE(sitBar->textEdit()->toPlainText().isEmpty());
        EXPECT_EQ(sitList->messageCount(), 2);
        EXPECT_EQ(lastText(sitList), "[我] 还在吗" + AChatBusiness::pendingMark()) << "shown as not yet sent";
        const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
        if (!shots.isEmpty()) {
            settle(200); // laid out
            window.grab().save(shots + QStringLiteral("/chat-not-yet-sent-%1.png").arg(hang.name));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return sit->lastToastText() == AChatBusiness::notSentText(); }, 4 * bound))
        << "the line went nowhere without a word";
    EXPECT_EQ(sitBar->textEdit()->toPlainText(), "还在吗") << "the typed text was wiped";
    EXPECT_EQ(sitBar->textEdit()->textCursor().position(), 3) << "the cursor is not at the end";
    EXPECT_EQ(sitList->messageCount(), 1) << "the line not sent is taken off";
    EXPECT_EQ(lastText(sitList), "[我] hi");
    EXPECT_EQ(sit->pendingCount(), 0);
}

// A stall ends within the keep-alive: the connection stays open throughout.
// Past it, the signalling finds the connection gone while the line waits.
INSTANTIATE_TEST_SUITE_P(Hangs, ChatOverHangingBroker,
                         ::testing::Values(Hang{"Stalled", 10, 500}, Hang{"PastKeepAlive", 1, 300}),
                         [](const ::testing::TestParamInfo<Hang> &info) { return std::string(info.param.name); });

// A line given up that the room takes after all shows once, and its text,
// left untouched in the input, does not stay there to go twice.
TEST_F(ChatOverBridge, ALineGivenUpThatStillComesShowsOnceAndLeavesTheInput)
{
    ASSERT_TRUE(login());
    attach();
    sit->setSendBound(300);
    const std::string sent = typeAndSend("迟到");
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(waitUntil([&] { return sit->lastToastText() == AChatBusiness::notSentText(); }, 5000));
    EXPECT_EQ(sitBar->textEdit()->toPlainText(), "迟到");
    EXPECT_EQ(sitList->messageCount(), 0);
    ASSERT_TRUE(publishUntil(sent, [&] { return sitList->messageCount() > 0; }));
    EXPECT_EQ(lastText(sitList), "[我] 迟到");
    EXPECT_TRUE(sitBar->textEdit()->toPlainText().isEmpty());
}

TEST_F(ChatOverBridge, TwoHundredAndTwoMessagesLeave201Lines)
{
    ASSERT_TRUE(login());
    attach();
    const std::string sent = typeAndSend("first");
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(publishUntil(sent, [&] { return heardBack(); }));
    sit->clearMessages();

    std::vector<std::string> copies;
    for (int i = 0; i < 202; ++i)
        copies.push_back(roomCopy(sent, "tav_t_1", "王老师", 11, QString("m%1").arg(i)));
    ASSERT_TRUE(harness().publishLines(harness().downTopic(), copies));
    ASSERT_TRUE(waitUntil([&] { return lastText(sitList) == "[主讲] m201"; }, 20000));
    EXPECT_EQ(sitList->messageCount(), 201);
    auto *oldest = qobject_cast<AChatItemWidget *>(sitList->lineAt(0));
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->textView()->toPlainText(), "[主讲] m1");
}

} // namespace
