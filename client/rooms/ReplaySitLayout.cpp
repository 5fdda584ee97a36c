/*
 * Puts the replay player's courseware and camera views into the hosts and switches the side column
 * between chat and special-course panel. A subclass has to create the hosts and the chat list and
 * call setupChatStack in its constructor, before setData uses them. setData adopts the views,
 * attaches the chat, chooses the page and applies the mute state; resetRoom lets go of the views
 * and detaches the chat.
 */
#include "rooms/ReplaySitLayout.h"

#include "chat/AChatBusiness.h"
#include "chat/AChatListWidget.h"
#include "widgets/AToastWidget.h"
#include "shell/PlayerWrapper.h"
#include "group/SpecialCoursePanel.h"

#include <playback/PlayBack.h>

#include <QDebug>
#include <QJsonDocument>
#include <QStackedLayout>

ReplaySitLayout::ReplaySitLayout(const QString &tag, int theme, bool fixedViews, QWidget *parent)
    : RoomLayout(parent)
    , m_tag(tag)
    , m_theme(theme)
    , m_fixedViews(fixedViews)
{
    connect(m_chat, &AChatBusiness::signalShowToast, this, &ReplaySitLayout::slotShowToast);
}

QWidget *ReplaySitLayout::setupChatStack(QWidget *chatColumn, SpecialCoursePanel *panel)
{
    auto *container = new QWidget(this);
    m_chatColumn = container;
    m_panel = panel;
    connect(m_panel, &SpecialCoursePanel::signalShowToast, this, &ReplaySitLayout::slotShowToast);
    m_chatStack = new QStackedLayout(container);
    m_chatStack->addWidget(chatColumn);
    m_chatStack->addWidget(m_panel);
    return container;
}

// Without a panel a special course falls back to the chat column.
void ReplaySitLayout::showPanel(bool specialCourse)
{
    if (specialCourse && m_panel) {
        m_chatStack->setCurrentWidget(m_panel);
        m_chat->setChatWidgets(m_panel->chatListWidget(), nullptr);
    } else {
        m_chatStack->setCurrentIndex(0);
        m_chat->setChatWidgets(m_chatList, nullptr);
    }
}

void ReplaySitLayout::setData(const QJsonObject &lesson)
{
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    m_coursewareView = player->CWPlayerObj();
    adoptView(m_coursewareView, m_coursewareHost, m_fixedViews);
    m_cameraView = player->CamPlayerObj();
    adoptView(m_cameraView, m_cameraHost, m_fixedViews);
    m_chat->attachRoom(3, m_theme, ownUserId(lesson), ownName(lesson));
    // A missing or non-numeric courseType reads as 0 and so selects the chat column.
    showPanel(lesson.value(QStringLiteral("courseType")).toInt() == 8);
    applyMuteStatus(lesson);
}

// Only the pointers are cleared; the views come from the player and are not deleted here.
void ReplaySitLayout::resetRoom()
{
    m_coursewareView = nullptr;
    m_cameraView = nullptr;
    m_chat->detachRoom();
}

// Uses the back widget's position for the host's, which holds while the host sits at its top left
// corner.
QRect ReplaySitLayout::getVideoRect() const
{
    return QRect(m_backWidget->pos(), m_coursewareHost->size());
}

// The camera host may be nested in another widget, so its position is mapped to the layout first.
// A tile of 330 x 247 at (890, 0) over a chat of 330 x 471 at (890, 247) gives a column of 330 x
// 718.
QRect ReplaySitLayout::sideColumnRect() const
{
    const QRect tile(m_cameraHost->mapTo(this, QPoint(0, 0)), m_cameraHost->size());
    return tile.united(m_chatColumn->geometry());
}

void ReplaySitLayout::setSpecialCourseStudentList(const QJsonArray &students)
{
    if (!m_panel)
        return;
    qDebug() << QStringLiteral("%1::setSpecialCourseStudentList").arg(m_tag)
             << " studentList = " << QJsonDocument(students).toJson(QJsonDocument::Compact);
    // The panel comes forward here whatever courseType setData found.
    showPanel(true);
    m_panel->setSpecialCourseStudentList(students);
}

void ReplaySitLayout::slotShowToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}
