/*
 * Holds the two room views of a live classroom window and sends each room call to the one the skin
 * selects. The accessors make a view on first use, and placeRoom() then sizes it, forwards its
 * signals and fits it into the layout and the stacking order. The skin has to be set before init()
 * and the calls after it: each call reads it anew, and changing it carries nothing over from one
 * view to the other.
 */
#include "livingroom/LiveRoomViews.h"

#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/VideoUser.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "rooms/LiveRoomLayout.h"
#include "rooms/NormalRoom.h"

#include <calyx/CalyxRecords.h>

#include <QDebug>
#include <QVBoxLayout>

LiveRoomViews::LiveRoomViews(QWidget *window, QVBoxLayout *roomsLayout, QWidget *popupParent, QSize roomSize,
                             int titleBand)
    : QObject(window)
    , m_window(window)
    , m_roomsLayout(roomsLayout)
    , m_popupParent(popupParent)
    , m_roomSize(roomSize)
    , m_titleBand(titleBand)
{
}

NormalRoom *LiveRoomViews::normalRoom() const
{
    // This const getter may build the view, so even a read such as videoRect() can create widgets,
    // change the layout and connect signals.
    return m_normalRoom ? m_normalRoom : const_cast<LiveRoomViews *>(this)->makeNormalRoom();
}

CartoonRoom *LiveRoomViews::cartoonRoom() const
{
    return m_cartoonRoom ? m_cartoonRoom : const_cast<LiveRoomViews *>(this)->makeCartoonRoom();
}

NormalRoom *LiveRoomViews::makeNormalRoom()
{
    // The deferred creation and an earlier caller both come through here; the later one gets the
    // existing view, not a second one.
    if (m_normalRoom)
        return m_normalRoom;
    m_normalRoom = new NormalRoom(m_window);
    // m_normalRoom is already set at this point because placeRoom() compares its argument with it
    // to choose the layout index.
    placeRoom(m_normalRoom);
    return m_normalRoom;
}

CartoonRoom *LiveRoomViews::makeCartoonRoom()
{
    if (m_cartoonRoom)
        return m_cartoonRoom;
    m_cartoonRoom = new CartoonRoom(m_window);
    m_cartoonRoom->standRoom()->setTitleBand(m_titleBand);
    connect(m_cartoonRoom, &CartoonRoom::signalShowReportWidget, this, &LiveRoomViews::signalShowReportWidget);
    // A report reply that says the login ended elsewhere ends the session
    // like every other card's.
    connect(m_cartoonRoom, &CartoonRoom::signalUserKickOff, this, &LiveRoomViews::signalUserKickOff);
    placeRoom(m_cartoonRoom);
    return m_cartoonRoom;
}

void LiveRoomViews::placeRoom(RoomStack *room)
{
    room->resize(m_roomSize);
    room->setMouseTracking(true);
    connect(room, &RoomStack::sigAddDot, this, &LiveRoomViews::sigAddDot);
    connect(room, &RoomStack::signalVideoSizeChanged, this, &LiveRoomViews::signalVideoSizeChanged);
    // In the rooms' layout in the order normal, cartoon, whichever came
    // first, and below every other part of the window.
    m_roomsLayout->insertWidget(room == m_normalRoom ? 0 : m_roomsLayout->count(), room);
    // lower() works among siblings, so it follows insertWidget(), which gives the room the
    // layout's widget as parent. Lowering the normal view last keeps it beneath the cartoon view,
    // whichever was made first.
    room->lower();
    if (m_normalRoom)
        m_normalRoom->lower();
    // A view made once the window is up must show or hide itself at once. With skin 0 the cartoon
    // view gets true == true and shows, while the normal view gets true == false and hides.
    if (m_popupParent && m_popupParent->isVisible())
        room->setVisible((m_skin == 0) == (room == m_cartoonRoom));
}

RoomStack *LiveRoomViews::current() const
{
    if (m_skin == 0)
        return cartoonRoom();
    return normalRoom();
}

void LiveRoomViews::init(const QJsonObject &room)
{
    if (m_skin == 0)
        cartoonRoom()->initRoom(room);
    else
        normalRoom()->setData(room);
}

void LiveRoomViews::setPlayers(QWidget *courseware, QWidget *camera)
{
    if (m_skin == 0)
        cartoonRoom()->setPlayer(courseware, camera);
    else
        normalRoom()->setRecordedPlayers(courseware, camera);
}

void LiveRoomViews::hideOtherView()
{
    // This makes the other view if it does not exist yet. The explicit hide() is what keeps it
    // from appearing when its parent is shown.
    if (m_skin == 0)
        normalRoom()->hide();
    else
        cartoonRoom()->hide();
}

void LiveRoomViews::addVideoUser(VideoUser *user)
{
    if (m_skin == 0)
        cartoonRoom()->addVideoUser(user);
    else
        normalRoom()->setVideoUser(user);
}

void LiveRoomViews::setLiveStatus(int status)
{
    if (m_skin == 0)
        cartoonRoom()->setLiveStatus(status);
    else
        normalRoom()->setLiveStatus(status);
}

void LiveRoomViews::setToolBarVisible(bool visible)
{
    if (m_skin == 0) {
        cartoonRoom()->setToolBarVisible(visible);
        return;
    }
    // The current page may be something other than a LiveRoomLayout; the cast then gives null and
    // the request has no effect.
    if (auto *layout = qobject_cast<LiveRoomLayout *>(normalRoom()->current()))
        layout->bottomBar()->setVisible(visible);
}

void LiveRoomViews::setChatEnabled(bool enable, bool announce)
{
    if (m_skin == 0)
        cartoonRoom()->setChatEnabled(enable, announce);
    else
        normalRoom()->setDiscussionEnabled(enable, announce);
}

void LiveRoomViews::reset()
{
    // Only the view of the present skin is reset, so the skin must still be that of the lesson
    // being left.
    current()->resetRoom();
}

QRect LiveRoomViews::videoRect() const
{
    return current()->getVideoRect();
}

// The cartoon view's calls: the normal view has none of them, so there they
// are only logged.

void LiveRoomViews::onHandsUp(bool show, bool handsUp, bool animate)
{
    qInfo() << "LivingRoom::roomOnHandsUp" << show << handsUp << animate << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->onHandsUp(show, handsUp, animate);
}

void LiveRoomViews::onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor)
{
    // speaker may be null: the log then shows an empty id, and the null pointer is passed on as it
    // is.
    qInfo() << "LivingRoom::roomOnSpeakingChanged" << isStart << (speaker ? speaker->getId() : QString())
            << speakerChosen << endedByTutor << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->onSpeakingChanged(isStart, speaker, speakerChosen, endedByTutor);
}

void LiveRoomViews::setGroupData(const QVariantMap &data)
{
    qInfo() << "LivingRoom::roomSetGroupData"
            << "keys ==" << data.keys() << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->setPkData(data);
}

void LiveRoomViews::updatePkScore(const QVariantMap &data)
{
    qInfo() << "LivingRoom::roomUpdatePkScore"
            << "keys ==" << data.keys() << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->updatePkScore(data);
}

void LiveRoomViews::groupPkScore(const QVariantMap &data)
{
    qInfo() << "LivingRoom::roomGroupPkScore"
            << "logId ==" << data.value(QStringLiteral("logId")).toString() << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->addPkScore(data);
}

void LiveRoomViews::showPkProgress()
{
    qInfo() << "LivingRoom::roomShowPkProgress"
            << "skin ==" << m_skin;
    if (m_skin == 0)
        cartoonRoom()->startPk();
}

void LiveRoomViews::updateIM(const QVariant &message)
{
    // A variant without a CMessageInfo yields a default-constructed one here. That affects the log
    // alone, as the message itself is forwarded unchanged.
    qInfo() << "LivingRoom::roomUpdateIM"
            << "from ==" << message.value<CMessageInfo>().userId;
    if (m_skin == 0)
        cartoonRoom()->receiveIMMsg(message);
}
