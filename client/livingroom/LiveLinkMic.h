#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <functional>

class AVideoLinkMicWidget;
class LivingRoomController;
class QWidget;
class VideoUser;

// The live classroom's video link-mic: the pop-up of the teacher's link-mic
// with its hands-up button and the student on stage, where it stands by
// default (bottom left over the video, above the room's tool bar) and its
// following of the video, the member made for an on-stage student the room
// did not know, the hands-up replies and the device notice of a hands-up
// that cannot be. A leave ends the link-mic and forgets that member.
// Everything runs on the GUI thread.
class LiveLinkMic : public QObject
{
    Q_OBJECT

public:
    // The video area and the top of the room's tool bar over it, in the
    // pop-up parent's coordinates, as the window reads them.
    using VideoArea = std::function<QRect()>;
    using ToolsTop = std::function<int(const QRect &video)>;

    LiveLinkMic(QWidget *popupParent, VideoArea videoArea, ToolsTop toolsTop, QObject *parent = nullptr);

    void setController(LivingRoomController *controller);
    AVideoLinkMicWidget *widget() const { return m_widget; }

    // The teacher's link-mic starts or ends.
    void start();
    void finish();
    // A student goes on stage (or leaves it); a student the room does not
    // know gets a member of the link-mic's own.
    void studentStarted(QVariantMap data);
    void studentFinished(QVariantMap data);
    // The link-mic of the running lesson, restored on entry.
    void restore(const QVariantMap &map);
    // The leave's end: the on-stage student and the link-mic end.
    void endAll();
    // The lesson was left: its member goes with the controller's.
    void forgetGuest() { m_guestId.clear(); }

    // The local student's hands-up: asks the controller when the camera and
    // microphone of localUser (or the machine's, without one) are there,
    // else says which one is missing.
    void askHandsUp(bool handsUp, VideoUser *localUser);
    // The hands-up reply: -1 failed, 1 raised, else lowered.
    void handsUpReply(int handsUp);

    // The window maximises: a pop-up at its default place keeps it after the
    // resize.
    void maximizeClicked();
    // The pop-up parent was resized to size.
    void fit(const QSize &size);
    // The video moved: a pop-up at its default place follows it.
    void followVideo();

signals:
    void sigAddDot(QString et_event, QString value);
    // The pop-up's hands-up button was clicked.
    void sigIsHandUpClicked(bool handsUp);
    void toast(QString text);

private:
    QPoint defaultPos() const;
    // Deletes the member made for a link-mic student the room did not know.
    void releaseGuest();

    QWidget *m_popupParent = nullptr;
    VideoArea m_videoArea;
    ToolsTop m_toolsTop;
    QPointer<LivingRoomController> m_controller;
    AVideoLinkMicWidget *m_widget = nullptr;
    // The id of the one member made for a link-mic student that the room
    // did not know; it goes when that link-mic ends.
    QString m_guestId;
    bool m_relocate = false;
    // Where the pop-up was last put by default.
    QPoint m_defaultPlace;
};
