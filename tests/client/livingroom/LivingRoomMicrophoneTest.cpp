// The group class's microphone strip in the lecturer room while the
// student's own microphone is on: it lies over the video above the room's
// tool bar, beneath the pages that open over the video, and leaves the chat
// bar and the volume button to the pointer. On an X server (run so by
// LivingRoomTest) a real click, made through the window system, on the chat
// bar's send button sends the typed line. The lecturer's link-mic window
// keeps clear of the same tool bar at every window size.
#include "LivingRoomCartoonSession.h"

#include "chat/AChatOperateWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "group/MicrophoneWidget.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "interactions/InteractQuestionWidget.h"

#include "ScreenShot.h"
#include "ShowAtSize.h"
#include "XPointer.h"

#include <trellis/AImageButton.h>
#include <trellis/PopupBtn.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

using namespace cartoonsession;

class MicrophoneStrip : public CartoonSession
{
protected:
    LivingRoomBottomWidget *bar() const { return stand()->findChild<LivingRoomBottomWidget *>(); }

    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

    // The group class entered, the window shown, the student's own
    // microphone on.
    bool openWithTheMicrophoneOn()
    {
        // The lecturer's room lets the students speak: the student's own
        // audio stream is on.
        const std::string room = R"({"flag":"live","id":880001,"mode":1,"name":"Group lesson","version":"1",)"
                                 R"("status":1,"mute":false,"enableAudio":1,"enableVideo":1,"parentRoomId":770001})";
        const std::string parent = R"({"flag":"live","id":770001,"mode":1,"name":"Lecturer","version":"1",)"
                                   R"("status":1,"mute":false,"enableAudio":1,"enableVideo":1,"parentRoomId":0})";
        if (!harness().sim().addRoute(
                calyxtest::okRoute("/room/getRoomInfo", R"({"room":)" + room + R"(,"parentRoom":)" + parent + "}")))
            return false;
        if (!enterGroupClass() || !showAt(QSize(1434, 810)))
            return false;
        window->slotLocalAudioChanged(true, true);
        QApplication::processEvents();
        return window->microphoneWidget()->isVisible();
    }

    bool showAt(const QSize &size)
    {
        return testsupport::showAtSize(window.get(), size, [&] { return bar() && bar()->isVisible(); });
    }
};

// At each window size the strip stands on the tool bar over the video's
// bottom: it dims none of the bar, and a click at the centre of each of
// the bar's controls (send, 师, hot words, the input, the volume) reaches
// that control. A page over the video lies above the strip.
TEST_F(MicrophoneStrip, LiesAboveTheToolBarAndBeneathThePages)
{
    ASSERT_TRUE(openWithTheMicrophoneOn()) << "the strip did not show with the microphone on";
    for (const QSize &size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_TRUE(showAt(size));
        const MicrophoneWidget *strip = window->microphoneWidget();
        const QRect stripPlace = inWindow(strip);
        const QRect tools = inWindow(bar());
        const QRect video(window->cartoonRoom()->mapTo(window.get(), window->videoRect().topLeft()),
                          window->videoRect().size());
        EXPECT_FALSE(stripPlace.intersects(tools)) << "the strip lies over the tool bar";
        EXPECT_EQ(stripPlace.bottom() + 1, tools.top());
        EXPECT_TRUE(video.contains(stripPlace)) << "the strip leaves the video";
        // What a click at each control's centre finds is not the strip.
        AChatOperateWidget *input = bar()->getChatOperateWidget();
        ASSERT_NE(input, nullptr);
        const QWidget *controls[] = {input->sendButton(), input->filterButton(), input->hotButton(), input->textEdit(),
                                     bar()->volumeButton()};
        for (const QWidget *control : controls) {
            const QWidget *hit = window->childAt(control->mapTo(window.get(), control->rect().center()));
            EXPECT_TRUE(hit && hit != strip && !strip->isAncestorOf(hit))
                << control->metaObject()->className() << " is under "
                << (hit ? hit->metaObject()->className() : "nothing");
        }
    }
    // A page opened over the video covers the strip.
    InteractQuestionWidget *page = window->findChild<InteractQuestionWidget *>();
    ASSERT_NE(page, nullptr);
    QWidget *parent = window->microphoneWidget()->parentWidget();
    const QList<QObject *> order = parent->children();
    EXPECT_LT(order.indexOf(window->microphoneWidget()), order.indexOf(page));
}

// A real pointer click on the send button sends the typed line, as Return
// does; it needs an X server with XTest.
TEST_F(MicrophoneStrip, ARealClickOnSendSendsTheLine)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "a real pointer click needs an X server (LivingRoomTest runs this on one)";
    ASSERT_TRUE(openWithTheMicrophoneOn());
    testsupport::settleExposed(window.get());
    AChatOperateWidget *input = bar()->getChatOperateWidget();
    ASSERT_NE(input, nullptr);
    QSignalSpy sent(input, &AChatOperateWidget::sigSendButtonClicked);
    input->textEdit()->setPlainText(QStringLiteral("老师好"));

    const QByteArray shots = qgetenv("KWO_LIVING_ROOM_SHOT");
    if (!shots.isEmpty())
        testsupport::shootWindow(window.get(), QString::fromLocal8Bit(shots) + "/microphoneStrip.png");

    testsupport::XPointer pointer;
    ASSERT_TRUE(pointer.ok()) << "the X server has no XTest";
    const QPoint centre = input->sendButton()->mapToGlobal(input->sendButton()->rect().center());
    ASSERT_TRUE(pointer.click(centre.x(), centre.y()));
    EXPECT_TRUE(waitUntil([&] { return sent.count() >= 1; }))
        << "the click at the send button reached "
        << (QApplication::widgetAt(centre) ? QApplication::widgetAt(centre)->metaObject()->className() : "nothing");
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toString(), QStringLiteral("老师好"));
}

} // namespace

namespace {

// The lecturer's link-mic window in the group class: it opens at the
// bottom left of the video above the room's tool bar (its volume button),
// and follows every resize of the window there; once the student dragged
// it elsewhere, it stays where it was put.
TEST_F(MicrophoneStrip, TheLinkMicWindowOpensAboveTheToolBarAndFollowsResizes)
{
    ASSERT_TRUE(enterGroupClass());
    ASSERT_TRUE(showAt(QSize(1434, 810)));
    send(1000031, QJsonObject{{"logId", "lm-1"}});
    AVideoLinkMicWidget *linkMic = window->linkMicWidget();
    ASSERT_TRUE(waitUntil([&] { return linkMic->isVisible(); }));
    for (const QSize &size : {QSize(1434, 810), QSize(1024, 718), QSize(1920, 1080), QSize(1200, 760)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_TRUE(showAt(size));
        // At rest once the slide in has ended.
        ASSERT_TRUE(waitUntil([&] { return linkMic->restingPos() == linkMic->pos(); }));
        const QRect card = inWindow(linkMic).adjusted(
            AVideoLinkMicWidget::OuterMargin, AVideoLinkMicWidget::OuterMargin, -AVideoLinkMicWidget::OuterMargin,
            -AVideoLinkMicWidget::OuterMargin);
        EXPECT_TRUE(window->rect().contains(card));
        EXPECT_FALSE(card.intersects(inWindow(bar()->volumeButton()))) << "the window lies over the volume button";
        EXPECT_LE(card.bottom(), inWindow(bar()).top());
        const QRect video(window->cartoonRoom()->mapTo(window.get(), window->videoRect().topLeft()),
                          window->videoRect().size());
        EXPECT_LE(qAbs(card.left() - video.left()), 1) << "not at the video's left";
    }
    // Dragged away, it stays.
    linkMic->move(200, 150);
    ASSERT_TRUE(showAt(QSize(1434, 810)));
    EXPECT_EQ(linkMic->pos(), QPoint(200, 150));
}

} // namespace
