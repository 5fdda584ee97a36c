/*
 * Shows the replayed courseware in a rounded frame with the chat list laid over it. The widgets
 * nest: m_frame holds m_videoHost, which holds m_viewHost, and resizeEvent gives all three the
 * same size so that the view fills the frame. The chat gets half of the frame's height.
 */
#include "rooms/ReplayCartoonStandRoom.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "rooms/RoomGeometry.h"
#include "lesson/RoundMask.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

ReplayCartoonStandRoom::ReplayCartoonStandRoom(QWidget *parent)
    : ReplayStandLayout(parent)
{
    setObjectName(QStringLiteral("cartoonReplayStandRoom"));
    resize(1220, 718);

    m_frame = new QWidget(this);
    m_frame->setAttribute(Qt::WA_TranslucentBackground);
    m_frame->setFixedSize(1084, 674);
    m_videoHost = new QWidget(m_frame);
    m_videoHost->setMouseTracking(true);
    m_videoHost->setFixedSize(1084, 616);
    // The stretches above and below keep the host centred while the frame is taller: at the
    // starting sizes, 674 against 616, that leaves 29 px on either side.
    auto *frameColumn = new QVBoxLayout(m_frame);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->setSpacing(0);
    frameColumn->addStretch();
    frameColumn->addWidget(m_videoHost);
    frameColumn->addStretch();

    m_viewHost = new QWidget(m_videoHost);
    m_viewHost->setMouseTracking(true);
    m_viewHost->setFixedSize(1084, 616);
    auto *coursewareRow = new QHBoxLayout;
    coursewareRow->setContentsMargins(0, 0, 0, 0);
    coursewareRow->addStretch();
    coursewareRow->addWidget(m_viewHost);
    coursewareRow->addStretch();

    m_chatList = makeChatList(m_videoHost);
    overlayChatList(m_videoHost, coursewareRow, m_chatList);

    m_chat->setChatWidgets(m_chatList, nullptr);
    m_chat->setToastHost(m_videoHost);
}

// Works from sizes alone and so relies on the frame being centred in the layout. A host of 1084 x
// 616 in a layout of 1220 x 718 gives the position (68, 51).
QRect ReplayCartoonStandRoom::viewArea() const
{
    const QSize host = m_videoHost->size();
    return QRect((width() - host.width()) / 2, (height() - host.height()) / 2, host.width(), host.height());
}

void ReplayCartoonStandRoom::resizeEvent(QResizeEvent *event)
{
    qDebug() << "ReplayCartoonStandRoom::resizeEvent" << event->size();
    const QRect frame = RoomGeometry::replayCartoonStandFrame(event->size());
    m_frame->setFixedSize(frame.size());
    m_frame->move(frame.topLeft());
    m_videoHost->setFixedSize(frame.size());
    m_viewHost->setFixedSize(frame.size());
    // A frame 616 px high gives a chat list of 308 px.
    m_chatList->setFixedHeight(frame.height() / 2);
    if (m_coursewareView)
        m_coursewareView->setFixedSize(frame.size());
    setRoundMask(m_viewHost, 10, true);
    videoSizeChanged();
}
