#include "rooms/ReplayStandLayout.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "shell/PlayerWrapper.h"

#include <playback/PlayBack.h>

ReplayStandLayout::ReplayStandLayout(QWidget *parent)
    : RoomLayout(parent)
{
}

void ReplayStandLayout::setData(const QJsonObject &lesson)
{
    m_coursewareView = PlayerWrapper::instance()->getPlayBack()->CWPlayerObj();
    adoptView(m_coursewareView, m_viewHost, true);
    m_chat->attachRoom(0, 0, ownUserId(lesson), ownName(lesson));
    applyMuteStatus(lesson);
}

void ReplayStandLayout::resetRoom()
{
    m_coursewareView = nullptr;
    m_chat->detachRoom();
}
