/*
 * Builds the normal 4:3 replay: a courseware host inside a bordered back widget, and beside it the
 * camera host over a stack of chat panel and special-course panel. The hosts start empty, and the
 * base class fills them with the player's views in setData. On each resize the sizes from
 * RoomGeometry are fixed on hosts, views and column, with 1 px kept free for the line between the
 * two sides.
 */
#include "rooms/ReplayNormalSitRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "group/NormalSpecialCourseWidget.h"
#include "rooms/RoomGeometry.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>

ReplayNormalSitRoom::ReplayNormalSitRoom(QWidget *parent)
    : ReplaySitLayout(QStringLiteral("ReplayNormalSitRoom"), 1, false, parent)
{
    setObjectName(QStringLiteral("ReplayNormalSitRoom"));
    // The selectors here name the object names set beside them, so a renamed widget loses its
    // background and borders unless its sheet is changed too.
    setStyleSheet(QStringLiteral("QWidget#ReplayNormalSitRoom{ background:#F5F5F5;"
                                 "border-bottom-left-radius:5px;border-bottom-right-radius:5px;}"));
    resize(1220, 718);

    m_backWidget = new QWidget(this);
    m_backWidget->setObjectName(QStringLiteral("m_ReplayNormalSitRoomBackWidget"));
    m_backWidget->setStyleSheet(QStringLiteral("QWidget#m_ReplayNormalSitRoomBackWidget{background:#F5F5F5;"
                                               "border-top: 1px solid #E6E6E6;border-right: 1px solid #E6E6E6;}"));
    m_backWidget->setAttribute(Qt::WA_StyledBackground, true);
    m_backWidget->setFixedSize(1220, 718);
    m_coursewareHost = new QWidget(m_backWidget);
    m_coursewareHost->setMouseTracking(true);
    m_coursewareHost->setFixedSize(890, 668);

    m_cameraHost = new QWidget(this);
    m_cameraHost->setObjectName(QStringLiteral("m_teacherReplayWidget"));
    m_cameraHost->setStyleSheet(QStringLiteral("QWidget#m_teacherReplayWidget{background:#F5F5F5;"
                                               "border-top: 1px solid #E6E6E6;border-right: 1px solid #E6E6E6;}"));
    m_cameraHost->setAttribute(Qt::WA_StyledBackground, true);
    m_cameraHost->setMouseTracking(true);
    m_cameraHost->setFixedSize(330, 247);

    m_chatList = new AChatListWidget;
    m_chatList->setMouseTracking(true);
    // The same theme number goes to the base constructor, which passes it to attachRoom in
    // setData; keep the two alike.
    m_chatList->setTheme(1);
    m_chatList->setListType(1);
    m_notice = new QLabel(QStringLiteral("回放期间不能发言"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setFixedHeight(40);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setStyleSheet(QStringLiteral("background: #F5F5F5;border-radius: 20px;font-size: 14px;color: #CCCCCC;"));
    QWidget *chatPanel = makeChatPanel(this, m_chatList, m_notice);

    // The chat panel becomes page 0 of the stack, which is the page resizeEvent measures and
    // showPanel returns to.
    QWidget *chatStack = setupChatStack(chatPanel, new NormalSpecialCourseWidget);

    m_chat->setChatWidgets(m_chatList, nullptr);
    m_chat->setToastHost(m_cameraHost);

    buildSitPage(m_backWidget, m_cameraHost, chatStack, false);
}

void ReplayNormalSitRoom::resizeEvent(QResizeEvent *event)
{
    // The column is never narrower than at the layout's own size, nor than
    // the chat (or the special-course panel) and the 1 px line beside it need.
    static const int designColumn = RoomGeometry::replayNormalSit(QSize(1220, 718)).right;
    // The extra pixel is added to the pages' need only, not to the design column. If the chat
    // needs 330 and the panel 340, the pages ask for 341, and the larger of that and the design
    // column is used.
    const int minRight = qMax(
        designColumn, qMax(m_chatStack->widget(0)->minimumSizeHint().width(), m_panel->minimumSizeHint().width()) + 1);
    const RoomGeometry::Sit sit = RoomGeometry::replayNormalSit(event->size(), minRight);
    const int h = sit.leftHeight;
    // The back widget is 1 px wider than the courseware host, so that the host does not cover its
    // right border: with a left width of 890 the widget is 891 wide and the line lies just past
    // the host.
    m_backWidget->setFixedSize(sit.left + 1, h);
    m_coursewareHost->setFixedSize(sit.left, h);
    // There is no view to size before setData or after resetRoom, while the hosts are sized in
    // either case.
    if (m_coursewareView)
        m_coursewareView->setFixedSize(sit.left, h);
    m_cameraHost->setFixedSize(sit.column);
    if (m_cameraView)
        m_cameraView->setFixedSize(sit.column);
    // The column's own width too: the chat's list would otherwise keep the
    // width it had as its smallest.
    m_chatColumn->setFixedWidth(sit.right);
    m_panel->setFixedWidth(sit.right);
    QWidget::resizeEvent(event);
    // The courseware host must have its new size by now, since getVideoRect reports that size.
    videoSizeChanged();
}
