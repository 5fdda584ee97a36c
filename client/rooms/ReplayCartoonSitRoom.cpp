/*
 * Builds the cartoon 4:3 replay from empty hosts: the courseware host inside the back widget, the
 * camera host inside the teacher tile, and a stack of chat page and special-course panel. The base
 * class puts the player's views into the hosts in setData. Each resize takes its sizes from
 * RoomGeometry, fixes them on hosts, views and column, and renews the rounded masks before the new
 * video size is reported.
 */
#include "rooms/ReplayCartoonSitRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "rooms/RoomGeometry.h"
#include "lesson/RoundMask.h"
#include "group/SpecialCourseWidget.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>

ReplayCartoonSitRoom::ReplayCartoonSitRoom(QWidget *parent)
    : ReplaySitLayout(QStringLiteral("ReplayCartoonSitRoom"), 0, true, parent)
{
    setObjectName(QStringLiteral("cartoonReplaySitRoom"));
    resize(1220, 718);

    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("m_replayBackWidget"));
    m_backWidget->setStyleSheet(QStringLiteral("QWidget#m_replayBackWidget{ background:#BC8532;}"));
    m_backWidget->setAttribute(Qt::WA_TranslucentBackground);
    m_backWidget->setAttribute(Qt::WA_StyledBackground, true);
    // The sizes fixed in the constructor are starting values; resizeEvent replaces them.
    m_backWidget->setFixedSize(1190, 684);
    m_coursewareArea = new QWidget(m_backWidget);
    m_coursewareArea->setFixedSize(835, 626);
    m_coursewareHost = new QWidget(m_coursewareArea);
    m_coursewareHost->setMouseTracking(true);
    m_coursewareHost->setFixedSize(835, 684);

    m_teacherHost = new QWidget(this);
    m_teacherHost->setMouseTracking(true);
    m_teacherHost->setFixedSize(341, 256);
    m_cameraHost = new QWidget(m_teacherHost);
    m_cameraHost->setMouseTracking(true);
    m_cameraHost->setFixedSize(337, 250);

    m_chatList = new AChatListWidget;
    m_notice = new QLabel(QStringLiteral("回放期间不能发言"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setFixedHeight(48);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.15);border-radius: 24px;"
                                           "font-size: 14px;color: rgba(255, 255, 255, 0.5);"));
    QWidget *chatPage = makeCartoonChatPage(this, m_chatList, m_notice);

    // setupChatStack puts the chat page at index 0, and both showPanel and resizeEvent rely on
    // finding it there.
    QWidget *chatStack = setupChatStack(chatPage, new SpecialCourseWidget);

    // A replay has no input widget to bind, so the second argument is null; the notice label takes
    // up that place in the chat page.
    m_chat->setChatWidgets(m_chatList, nullptr);
    m_chat->setToastHost(m_cameraHost);

    buildSitPage(m_backWidget, m_teacherHost, chatStack, true);
}

void ReplayCartoonSitRoom::resizeEvent(QResizeEvent *event)
{
    // The column is never narrower than at the layout's own size, nor than
    // the chat (or the special-course panel) needs: near the window's
    // smallest size the courseware gives way, as in the live layout.
    static const int designColumn = RoomGeometry::replayCartoonSit(QSize(1220, 718)).right;
    // Both pages count whichever is in front, so swapping them does not change the column's width.
    // With a design column of 341, a chat page needing 360 and a panel needing 320, for example,
    // the minimum is 360.
    const int minRight = qMax(
        designColumn, qMax(m_chatStack->widget(0)->minimumSizeHint().width(), m_panel->minimumSizeHint().width()));
    const RoomGeometry::Sit sit = RoomGeometry::replayCartoonSit(event->size(), minRight);
    const QSize left(sit.left, sit.leftHeight);
    m_backWidget->setFixedSize(left);
    m_coursewareArea->setFixedSize(left);
    m_coursewareHost->setFixedSize(left);
    // A widget's mask does not scale with the widget, so it is set again after each change of
    // size.
    setRoundMask(m_coursewareHost, 10, true);
    // The view is null before setData and after resetRoom, and the QPointer also clears itself if
    // the view is deleted elsewhere.
    if (m_coursewareView)
        m_coursewareView->setFixedSize(left);
    m_teacherHost->setFixedSize(sit.column);
    m_cameraHost->setFixedSize(sit.column);
    setRoundMask(m_cameraHost, 10, true);
    if (m_cameraView)
        m_cameraView->setFixedSize(sit.column);
    // The column's own width too: the chat's list would otherwise keep the
    // width it had as its smallest.
    m_chatColumn->setFixedWidth(sit.right);
    m_panel->setFixedWidth(sit.right);
    QWidget::resizeEvent(event);
    // Reported after the sizes are fixed, as getVideoRect takes its size from the courseware host.
    videoSizeChanged();
}
