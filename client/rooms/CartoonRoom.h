#pragma once

#include "rooms/RoomStack.h"

#include <QVariantMap>

class CartoonSitRoom;
class CartoonStandRoom;
class VideoUser;

// The live lesson's view in the cartoon look: the stand layout (16:9, with
// the group strip, PK and speaking panel of a group class) or the sit layout
// (4:3 screen, camera and side panel) by the lesson's room type. Every call
// goes to the layout in use; hands-up, speaking and PK concern only the
// stand layout.
class CartoonRoom : public RoomStack
{
    Q_OBJECT
public:
    explicit CartoonRoom(QWidget *parent = nullptr);

    // A lesson starts: "roomType" 0 stand, any other value sit.
    void initRoom(const QJsonObject &settings);
    void addVideoUser(VideoUser *user);
    void receiveIMMsg(const QVariant &msg);
    void setToolBarVisible(bool visible);
    void setMarkEnabled(bool enabled);
    void setChatEnabled(bool enable, bool announce);
    void setLiveStatus(int status);
    // A recorded lesson's views; the layout then waits as not started.
    void setPlayer(QWidget *courseware, QWidget *camera);

    void onHandsUp(bool show, bool handsUp, bool animate);
    void onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor);
    void setPkData(const QVariantMap &data);
    void updatePkScore(const QVariantMap &data);
    void startPk();
    void addPkScore(const QVariantMap &score);

    CartoonStandRoom *standRoom() const;
    CartoonSitRoom *sitRoom() const;

signals:
    void signalShowReportWidget(QJsonObject info);
    void signalUserKickOff(QString errorCode);
};
