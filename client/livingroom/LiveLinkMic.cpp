/*
 * Runs the pop-up of a video link-mic and keeps the controller's link-mic member in step with it.
 * One widget is created up front and is shown, reset and hidden for each link-mic. start and
 * finish open and close it, while studentStarted and studentFinished change who is on stage; a
 * student the controller does not know gets a temporary member, remembered by m_guestId. Placement
 * is separate: m_defaultPlace and m_relocate let the pop-up keep its default corner when the
 * window or video changes, without pulling back one that was moved away.
 */
#include "livingroom/LiveLinkMic.h"

#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "interactions/AVideoLinkMicWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "widgets/AMaskPopWidget.h"

#include <QApplication>
#include <QDebug>

LiveLinkMic::LiveLinkMic(QWidget *popupParent, VideoArea videoArea, ToolsTop toolsTop, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
    , m_videoArea(std::move(videoArea))
    , m_toolsTop(std::move(toolsTop))
{
    m_widget = new AVideoLinkMicWidget(m_popupParent);
    connect(m_widget, &AVideoLinkMicWidget::sigAddDot, this, &LiveLinkMic::sigAddDot);
    connect(m_widget, &AVideoLinkMicWidget::sigIsHandUpClicked, this, &LiveLinkMic::sigIsHandUpClicked);
    connect(m_widget, &AVideoLinkMicWidget::sigToastTip, this, &LiveLinkMic::toast);
    // A child widget that is not hidden explicitly would appear together with its parent; start()
    // shows it when a link-mic runs.
    m_widget->hide();
}

void LiveLinkMic::setController(LivingRoomController *controller)
{
    m_controller = controller;
}

void LiveLinkMic::start()
{
    qInfo() << "LivingRoom::onLinkmicStarted";
    if (!m_widget)
        return;
    // The size has to be set before the default place is computed, because defaultPos() subtracts
    // the widget's height.
    m_widget->setFixedSize(314, 341);
    m_defaultPlace = defaultPos();
    m_widget->move(m_defaultPlace);
    m_widget->setMoveRect(QRect(0, 0, m_popupParent->width(), m_popupParent->height()));
    m_widget->resetState();
    m_widget->showWithAnimation();
    m_widget->raise();
}

// Takes the student on stage from the application properties, clears that turn through
// studentFinished and then closes the pop-up.
void LiveLinkMic::finish()
{
    qInfo() << "LivingRoom::onLinkmicFinished";
    if (!m_widget)
        return;
    studentFinished(QVariantMap{{"linkmicLogId", classroom::prop(kwo::appkey::LinkmicLogId)},
                                {"qvzStudentId", classroom::prop(kwo::appkey::LinkmicStudentId)}});
    // Has to come last: studentFinished opens a pop-up that is hidden, so hiding it earlier would
    // bring it back.
    m_widget->hide();
}

void LiveLinkMic::studentStarted(QVariantMap data)
{
    qInfo().noquote() << "LivingRoom::onStudentLinkmicStarted"
                      << " data = " << classroom::masked(QJsonObject::fromVariantMap(data));
    if (!m_widget)
        return;
    const QString studentId = kwo::JsonText::id(QJsonValue::fromVariant(data.value(QStringLiteral("qvzStudentId"))));
    if (studentId.isEmpty()) {
        qInfo() << "LivingRoom::onStudentLinkmicStarted"
                << "no student id: the turn is not shown";
        return;
    }
    if (!m_widget->isVisible())
        start();
    const QString id = QStringLiteral("tav_s_") + studentId;
    VideoUser *member = m_controller ? m_controller->getVideoUser(id) : nullptr;
    // The student is not among the room's users. An earlier guest is removed first, so at most one
    // such member exists and m_guestId is enough to find it again.
    if (!member && m_controller) {
        releaseGuest();
        m_guestId = id;
        member = m_controller->creatVideoUser(
            QJsonObject{{"id", id},
                        {"type", "student"},
                        {"isLocal", false},
                        {"isOnline", true},
                        {"info", QJsonObject{{"studentName", data.value(QStringLiteral("studentName")).toString()}}}});
    }
    if (member)
        member->setLectureLinkmic(true);
    m_widget->setStudentInfo(data);
    if (m_controller)
        m_controller->setLinkmicUser(member);
    // Just the local student is bound to the pop-up at once. For another member, restore() does it
    // when hasVideoStream() is true.
    if (member && member->isLocal())
        m_widget->setVideoUser(member);
}

// Ends one student's turn. The pop-up itself stays open, and is even opened if it was hidden, as
// closing it is left to finish().
void LiveLinkMic::studentFinished(QVariantMap data)
{
    qInfo().noquote() << "LivingRoom::onStudentLinkmicFinished"
                      << " data = " << classroom::masked(QJsonObject::fromVariantMap(data));
    if (!m_widget)
        return;
    if (!m_widget->isVisible())
        start();
    const QString id = QStringLiteral("tav_s_") + data.value(QStringLiteral("qvzStudentId")).toString();
    if (VideoUser *member = m_controller ? m_controller->getVideoUser(id) : nullptr)
        member->setLectureLinkmic(false);
    m_widget->setVideoUser(nullptr);
    if (m_controller)
        m_controller->setLinkmicUser(nullptr);
    // Done last, after the widget and the controller have let go of the member that is removed
    // here. A guest with a different id is kept.
    if (m_guestId == id)
        releaseGuest();
}

void LiveLinkMic::releaseGuest()
{
    if (m_guestId.isEmpty())
        return;
    if (m_controller)
        m_controller->removeVideoUser(m_guestId);
    // Cleared without a controller too, so a stale id cannot remove a member later.
    m_guestId.clear();
}

void LiveLinkMic::endAll()
{
    if (!m_widget)
        return;
    studentFinished(QVariantMap{{"linkmicLogId", qApp->property(kwo::appkey::LinkmicLogId).toString()},
                                {"qvzStudentId", qApp->property(kwo::appkey::LinkmicStudentId).toString()}});
    finish();
}

// The link-mic of the student's room: the pop-up opens for a running
// link-mic (with its hands-up button for status 1 and 2 and the on-stage
// student), or closes when the local student's own turn has ended
// (status 4); an on-stage member whose stream is there is bound to it.
void LiveLinkMic::restore(const QVariantMap &map)
{
    qInfo() << "LivingRoom::restoreLinkmicState"
            << "linkmicLogId ==" << map.value(QStringLiteral("linkmicLogId"))
            << "linkmicStatus ==" << map.value(QStringLiteral("linkmicStatus"));
    // A missing or non-numeric log id converts to 0, which counts as no running link-mic.
    if (map.value(QStringLiteral("linkmicLogId")).toLongLong() != 0 && m_widget) {
        const int status = classroom::countOf(QJsonValue::fromVariant(map.value(QStringLiteral("linkmicStatus"))));
        const qint64 onStage = map.value(QStringLiteral("qvzStudentId")).toLongLong();
        // With own id 42 and status 4, student 42 on stage means the own turn is over and an open
        // pop-up closes. Student 43 with the same status takes the other branch: the pop-up opens
        // and 43 is put on stage.
        if (qApp->property(kwo::appkey::QvzStudentId).toString().toLongLong() == onStage && status == 4) {
            if (m_widget->isVisible())
                finish();
        } else {
            // start() resets the widget's state, so the hands-up state and the student have to be
            // set after it.
            start();
            if (status == 1)
                m_widget->setHandsUpState(true);
            else if (status == 2)
                m_widget->setHandsUpState(false);
            if (onStage != 0)
                studentStarted(map);
        }
    }
    // Outside the check above, so a link-mic member the controller already holds is bound even
    // when the map names no running link-mic.
    VideoUser *linkmic = m_controller ? m_controller->getLinkmicUser() : nullptr;
    if (linkmic && linkmic->hasVideoStream() && m_widget)
        m_widget->setVideoUser(linkmic);
}

// Checks the network first, then the devices, and only then asks the controller. Lowering the hand
// passes through the same checks as raising it.
void LiveLinkMic::askHandsUp(bool handsUp, VideoUser *localUser)
{
    qInfo() << "LivingRoom::slotStudentLinkmicHandsUp"
            << "handsUp ==" << handsUp;
    if (!qApp->property(kwo::appkey::NetworkStatus).toBool()) {
        emit toast(QStringLiteral("网络未连接，请检查网络设置"));
        return;
    }
    // The devices are the machine's: before the student's own member is
    // known they are read from the SDK directly.
    bool camOk = false;
    bool micOk = false;
    if (localUser) {
        camOk = localUser->isVideoDeviceEnable();
        micOk = localUser->isMicEnable();
    } else {
        const CDeviceState devices = classroom::sdk()->GetDeviceState();
        camOk = devices.enableVideo == 1;
        micOk = devices.enableMic == 1;
    }
    if (camOk && micOk) {
        if (!m_controller)
            return;
        if (handsUp)
            m_controller->studentHandsUp();
        else
            m_controller->studentCancelHandsUp();
        return;
    }
    // Removes earlier notices so that they do not pile up. findChildren returns a list of its own,
    // which makes deleting during the loop possible, and the object name set below is what lets
    // the next call find this notice.
    for (AMaskPopWidget *old : m_popupParent->findChildren<AMaskPopWidget *>(QStringLiteral("DevicePopWidget")))
        delete old;
    auto *pop = new AMaskPopWidget(m_popupParent);
    pop->setObjectName(QStringLiteral("DevicePopWidget"));
    pop->setFixedSize(m_popupParent->size());
    // The separator is filled in only when both devices are missing, giving "摄像头、麦克风不可用，无法举手".
    // With just the microphone missing the text is "麦克风不可用，无法举手".
    pop->setText(QStringLiteral("%1%2%3不可用，无法举手")
                     .arg(camOk ? QString() : QStringLiteral("摄像头"))
                     .arg(!camOk && !micOk ? QStringLiteral("、") : QString())
                     .arg(micOk ? QString() : QStringLiteral("麦克风")));
    pop->setSubText(QStringLiteral("可以在“学习中心>设置>设备检测”进行检测"));
    pop->setButtonText(QStringLiteral("好的"));
    pop->move(0, 0);
    pop->show();
    pop->raise();
}

void LiveLinkMic::handsUpReply(int handsUp)
{
    qInfo() << "LivingRoom::slotStudentHandsUp"
            << "handsUp ==" << handsUp;
    if (!m_widget)
        return;
    if (handsUp != -1) {
        // The widget's flag is the reverse of the reply: 1 (raised) passes false, while 0 passes
        // true, so the hand can be raised again. restore() follows the same sense.
        m_widget->setHandsUpState(handsUp != 1);
        return;
    }
    // A failed reply does not say which request failed, so the page still showing decides: 0 for
    // raising, 1 for cancelling. On another page nothing is said.
    const int page = m_widget->currentPage();
    if (page == 0)
        emit toast(QStringLiteral("举手失败"));
    else if (page == 1)
        emit toast(QStringLiteral("取消失败"));
}

// Has to run before the resize: afterwards defaultPos() yields the new place, and the old position
// could no longer be recognised as the default.
void LiveLinkMic::maximizeClicked()
{
    if (m_widget && m_widget->pos() == defaultPos())
        m_relocate = true;
}

QPoint LiveLinkMic::defaultPos() const
{
    if (!m_widget)
        return QPoint(0, 0);
    const QRect video = m_videoArea();
    const int m = AVideoLinkMicWidget::OuterMargin;
    // Bottom left over the video, above the room's tool bar (its volume
    // button).
    return m_widget->boundedPos(video.x() - m, m_toolsTop(video) - m_widget->height() + m);
}

void LiveLinkMic::fit(const QSize &size)
{
    m_widget->setMoveRect(QRect(QPoint(0, 0), size));
    // Used up by one resize. m_defaultPlace is renewed along with the move, so followVideo() still
    // recognises the pop-up as being at its default.
    if (m_relocate) {
        m_defaultPlace = defaultPos();
        m_widget->move(m_defaultPlace);
        m_relocate = false;
    }
}

void LiveLinkMic::followVideo()
{
    // Compared with the stored place, not with defaultPos(), which already reflects the moved
    // video. A pop-up resting elsewhere stays where it is.
    if (!m_widget || m_widget->restingPos() != m_defaultPlace)
        return;
    m_widget->setMoveRect(QRect(QPoint(0, 0), m_popupParent->size()));
    m_defaultPlace = defaultPos();
    m_widget->placeAt(m_defaultPlace);
}
