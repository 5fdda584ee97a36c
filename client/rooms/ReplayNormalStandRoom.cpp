/*
 * Shows the replayed courseware in a single host widget, with the chat list at the host's lower
 * right. RoomGeometry gives the host's rectangle on each resize, and viewArea returns that same
 * rectangle.
 */
#include "rooms/ReplayNormalStandRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "rooms/RoomGeometry.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

ReplayNormalStandRoom::ReplayNormalStandRoom(QWidget *parent)
    : ReplayStandLayout(parent)
{
    setObjectName(QStringLiteral("ReplayNormalStandRoom"));
    setStyleSheet(QStringLiteral("QWidget#ReplayNormalStandRoom{background:#F5F5F5;"
                                 "border-bottom-left-radius:5px;border-bottom-right-radius:5px;}"));
    resize(1220, 718);

    m_viewHost = new QWidget(this);
    m_viewHost->setObjectName(QStringLiteral("m_replayVideoWidget"));
    m_viewHost->setStyleSheet(QStringLiteral("QWidget#m_replayVideoWidget{background:#F5F5F5;}"));
    m_viewHost->setAttribute(Qt::WA_StyledBackground, true);
    m_viewHost->setMouseTracking(true);
    m_viewHost->resize(1188, 668);

    m_chatList = makeChatList(m_viewHost);
    // The grid places the chat list at the bottom right; the courseware view gets its size
    // directly in resizeEvent.
    auto *grid = new QGridLayout(m_viewHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_chatList, 0, Qt::AlignBottom | Qt::AlignRight);
    grid->addLayout(column, 0, 0);

    m_chat->setChatWidgets(m_chatList, nullptr);
    m_chat->setToastHost(m_viewHost);
}

// The host is a direct child of the layout, so its geometry is already in the layout's
// coordinates.
QRect ReplayNormalStandRoom::viewArea() const
{
    return m_viewHost->geometry();
}

void ReplayNormalStandRoom::resizeEvent(QResizeEvent *event)
{
    const QRect video = RoomGeometry::replayStandVideo(event->size());
    m_viewHost->setGeometry(video);
    // Half of the whole layout's height, not of the video's: 718 gives 359.
    m_chatList->setFixedHeight(event->size().height() / 2);
    if (m_coursewareView)
        m_coursewareView->setFixedSize(video.size());
    // Comes after setGeometry, because viewArea reads the host's geometry.
    videoSizeChanged();
}
