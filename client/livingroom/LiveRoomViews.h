#pragma once

#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

class CartoonRoom;
class NormalRoom;
class QVBoxLayout;
class QWidget;
class RoomStack;
class VideoUser;

// The live classroom window's two room views, normal and cartoon, and the
// skin that picks one (0 cartoon, 1 normal). It makes each view once (the
// window asks on the turns of the event loop after its own, or a caller
// earlier), places it in the rooms' column below the window's other parts,
// and passes every call on the room view to the view of the skin; the
// cartoon view's own calls (hands-up, speaking member, group PK, recorded
// chat) are only logged in the normal view. Everything runs on the GUI
// thread.
class LiveRoomViews : public QObject
{
    Q_OBJECT

public:
    // window: the views' parent; roomsLayout: the column they stand in;
    // popupParent: the window's area over them, whose visibility a view made
    // late follows; roomSize: their first size; titleBand: the title's
    // height over the cartoon stand layout.
    LiveRoomViews(QWidget *window, QVBoxLayout *roomsLayout, QWidget *popupParent, QSize roomSize, int titleBand);

    int skin() const { return m_skin; }
    void setSkin(int skin) { m_skin = skin; }

    // The views, made here when asked for before their turn.
    NormalRoom *normalRoom() const;
    CartoonRoom *cartoonRoom() const;
    NormalRoom *makeNormalRoom();
    CartoonRoom *makeCartoonRoom();
    // The view of the skin.
    RoomStack *current() const;

    void init(const QJsonObject &room);
    void setPlayers(QWidget *courseware, QWidget *camera);
    // Hides the view of the other skin.
    void hideOtherView();
    void addVideoUser(VideoUser *user);
    void setLiveStatus(int status);
    void setToolBarVisible(bool visible);
    void setChatEnabled(bool enable, bool announce);
    void reset();
    QRect videoRect() const;

    // The cartoon view's calls.
    void onHandsUp(bool show, bool handsUp, bool animate);
    void onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor);
    void setGroupData(const QVariantMap &data);
    void updatePkScore(const QVariantMap &data);
    void groupPkScore(const QVariantMap &data);
    void showPkProgress();
    void updateIM(const QVariant &message);

signals:
    // Forwarded from the views.
    void sigAddDot(QString et_event, QString value);
    void signalVideoSizeChanged();
    void signalShowReportWidget(QJsonObject info);
    void signalUserKickOff(QString errorCode);

private:
    void placeRoom(RoomStack *room);

    QWidget *m_window = nullptr;
    QVBoxLayout *m_roomsLayout = nullptr;
    QWidget *m_popupParent = nullptr;
    QSize m_roomSize;
    int m_titleBand = 0;
    int m_skin = 1;
    NormalRoom *m_normalRoom = nullptr;
    CartoonRoom *m_cartoonRoom = nullptr;
};
