#pragma once

#include "rooms/RoomLayout.h"

#include <QTimer>

class LivingRoomBottomWidget;
class VideoUser;

// What the two live layouts share: the bottom bar, the lesson status shown
// over the videos (0 not started, 1 live without picture, 2 picture, 3 over,
// 4 network error) with its delayed step, the recorded lesson's courseware
// player and the picture a mark needs.
class LiveRoomLayout : public RoomLayout
{
    Q_OBJECT
    Q_PROPERTY(int liveStatus READ liveStatus)
public:
    virtual void setVideoUser(VideoUser *user) = 0;
    void setLiveStatus(int status);
    int liveStatus() const { return m_status; }

    LivingRoomBottomWidget *bottomBar() const { return m_bottomBar; }
    QWidget *coursewarePlayer() const { return m_coursewarePlayer; }
    // The pending delayed step of the last status change (none: inactive).
    QTimer *statusTimer() { return &m_statusTimer; }

public slots:
    virtual void slotSaveMarkImage(const QString &path) = 0;

protected:
    // logTag: the class name of the mouse log lines; delayMs: how long after
    // a status change its delayed step runs.
    LiveRoomLayout(const char *logTag, int delayMs, QWidget *parent);

    // The status's immediate effect; the players are already hidden. Calls
    // startDelayedStep() when the status has a delayed step.
    virtual void applyStatus(int status) = 0;
    // The delayed step of the last status change; a newer change or the
    // layout's end drops a pending one.
    virtual void delayedStep() = 0;
    // Hides the players of this layout.
    virtual void hidePlayers();
    // Lays a recorded lesson's view over a video with its fixed size; an
    // earlier view in the slot is handed back first.
    void layPlayer(QPointer<QWidget> &slot, QWidget *player, QWidget *video);
    // Hides and hands back a player (the recorded-lesson player owns it),
    // without the layout's mask.
    static void dropPlayer(QPointer<QWidget> &slot);
    void startDelayedStep();
    // Status from the lesson's "bLivingStart".
    void applyLessonStart(const QJsonObject &lesson);
    // From now on a status equal to the last one does nothing (the first
    // one always applies), and a status outside 0..4 is only stored.
    void applyOnlyChangedStatus();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    LivingRoomBottomWidget *m_bottomBar = nullptr;
    QPointer<QWidget> m_coursewarePlayer;

private:
    const char *m_logTag;
    int m_status = 0;
    bool m_onlyChangedStatus = false;
    QTimer m_statusTimer;
};
