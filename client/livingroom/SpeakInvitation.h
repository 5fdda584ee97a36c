#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class AMaskPopWidget;
class LivingRoomController;
class QWidget;
class VideoUser;

// The teacher's invitation to talk over the microphone in a live lesson: a
// question over the room (made on the first invitation) that the student
// agrees to, which opens the microphone, or turns down; unanswered, it goes
// when its time runs out, at the class's end and at the leave. It stays
// above the cards that open after it, clear of the room's and the title's
// controls. Everything runs on the GUI thread.
class SpeakInvitation : public QObject
{
    Q_OBJECT

public:
    // The local member of the moment, and the controls the question stays
    // clear of, as the window reads them.
    using LocalUser = std::function<VideoUser *()>;
    using Controls = std::function<QList<QWidget *>()>;

    // popupParent: the question's parent; waitMs: how long it waits for an
    // answer; titleHeight: the title's band over the room.
    SpeakInvitation(QWidget *popupParent, int waitMs, int titleHeight, LocalUser localUser, Controls controls,
                    QObject *parent = nullptr);

    void setController(LivingRoomController *controller);
    void setWaitMs(int ms) { m_timer.setInterval(ms); }

    // Asks, unless the local member's microphone is broken or already open
    // in the assistant's live room, or the question is up.
    void show();
    // Takes the question down unanswered.
    void close();
    bool isShown() const;
    AMaskPopWidget *pop() const { return m_pop; }

private:
    friend class LivingRoomTestAccess;

    void makePop();

    QWidget *m_popupParent = nullptr;
    int m_titleHeight = 0;
    LocalUser m_localUser;
    Controls m_controls;
    QPointer<LivingRoomController> m_controller;
    AMaskPopWidget *m_pop = nullptr;
    // The wait for the answer.
    QTimer m_timer;
};
