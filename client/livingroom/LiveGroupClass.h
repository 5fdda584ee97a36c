#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class LiveRoomViews;
class LivingRoomController;
class QWidget;
class VideoUser;

// The live classroom's group class: the team's result with its animation
// (once a lesson), the hands-up and speaking state the group asks for a
// moment after joining, the speaking member's video, the students' hands-up,
// likes and push room, and the team PK scores on the cartoon room view. It
// owns the two waits of the group (its state's request, the speaking video);
// a leave stops them and a left lesson's late reply starts nothing.
// Everything runs on the GUI thread.
class LiveGroupClass : public QObject
{
    Q_OBJECT

public:
    // The lesson was left (until the next entry), as the window knows it.
    using Left = std::function<bool()>;

    // popupParent: the animation's parent; rooms: the room views (not
    // owned); initInfoMs, speakingVideoMs: the two waits.
    LiveGroupClass(QWidget *popupParent, LiveRoomViews *rooms, Left left, int initInfoMs, int speakingVideoMs,
                   QObject *parent = nullptr);

    void setController(LivingRoomController *controller);
    void setWaitsMs(int initInfoMs, int speakingVideoMs);

    // The group's result (the lesson's group, its PK): the cartoon view
    // shows it, the group room is joined, the animation plays once a lesson
    // while the lecturer's class is on, and the group's state is asked for.
    void receiveGroup(const QJsonObject &info, bool teacherClassOn);
    // Whether the group animation of that lesson (course and lesson id) has
    // played.
    bool groupShown(const QString &lessonKey) const { return m_shownLessons.contains(lessonKey); }
    // The group's hands-up and speaking state.
    void receiveInitInfo(const QJsonObject &data);
    // The reply of the speech: its member speaks (and is seen).
    void receiveSpeakResult(const QJsonObject &data);
    void showSpeakingStudentVideo(bool flag, const QJsonObject &info);
    void endSpeaking(bool forceEnd);
    void studentHandsUp(const QJsonValue &data);
    void studentLike(const QJsonValue &data);
    void switchPushRoom(const QJsonValue &data);
    void pkScore(const QJsonValue &data);
    // The lesson was left: the waits stop.
    void stop();

signals:
    // A pop-up is about to cover the room.
    void aboutToCover();

private:
    friend class LivingRoomTestAccess;

    void showGroupAnimation(const QJsonObject &groupResult);

    QWidget *m_popupParent = nullptr;
    LiveRoomViews *m_rooms = nullptr;
    Left m_left;
    QPointer<LivingRoomController> m_controller;
    QTimer m_initTimer;
    QTimer m_speakingVideoTimer;
    bool m_speakingVideoFlag = false;
    QJsonObject m_speakingVideoInfo;
    // The lessons whose group animation played.
    QStringList m_shownLessons;
};
