/*
 * Turns the group messages of a live lesson into room view updates, member signals and controller
 * calls. receiveGroup publishes the group, joins its room and starts a one-shot wait, after which
 * the controller is asked for the group's state. receiveInitInfo applies that state, at once or,
 * for a student who is speaking, after a second wait. The current speaker is kept in the
 * controller: set when a speech begins, then read and cleared by endSpeaking. Without a controller
 * the views may still be updated, but joining, previews and member lookups are skipped.
 */
#include "livingroom/LiveGroupClass.h"

#include "common/AppPropertyKeys.h"
#include "group/GroupAnimationWidget.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"
#include "livingroom/LiveRoomViews.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// Members are looked up by a prefixed id, so student 42 is found as "tav_s_42". A missing
// controller and an unknown student both give null, which leaves callers one check to make.
VideoUser *memberOfStudent(LivingRoomController *controller, const QVariant &studentId)
{
    if (!controller)
        return nullptr;
    return controller->getVideoUser(QStringLiteral("tav_s_") + studentId.toString());
}

QVariant studentIdOf(const QJsonValue &data)
{
    return classroom::asText(data.toObject().value(QStringLiteral("qvzStudentId")));
}

} // namespace

// The timers are only configured here; receiveGroup and receiveInitInfo start them. left must hold
// a callable, as it is called without a check when a wait ends.
LiveGroupClass::LiveGroupClass(QWidget *popupParent, LiveRoomViews *rooms, Left left, int initInfoMs,
                               int speakingVideoMs, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
    , m_rooms(rooms)
    , m_left(std::move(left))
{
    m_initTimer.setSingleShot(true);
    m_initTimer.setInterval(initInfoMs);
    connect(&m_initTimer, &QTimer::timeout, this, [this]() {
        // The lesson may have been left, or the controller destroyed, while the wait ran, so both
        // are looked at when it ends and not when it starts.
        if (m_controller && !m_left())
            m_controller->getGroupInitInfo();
    });
    m_speakingVideoTimer.setSingleShot(true);
    m_speakingVideoTimer.setInterval(speakingVideoMs);
    connect(&m_speakingVideoTimer, &QTimer::timeout, this, [this]() {
        // Flag and info are read when the wait ends. A newer state that arrives meanwhile
        // overwrites them and restarts the timer, so one call with the latest state results.
        if (!m_left())
            showSpeakingStudentVideo(m_speakingVideoFlag, m_speakingVideoInfo);
    });
}

void LiveGroupClass::setController(LivingRoomController *controller)
{
    m_controller = controller;
}

// Setting the interval of a running QTimer restarts it, so a wait in progress begins again with
// its new length.
void LiveGroupClass::setWaitsMs(int initInfoMs, int speakingVideoMs)
{
    m_initTimer.setInterval(initInfoMs);
    m_speakingVideoTimer.setInterval(speakingVideoMs);
}

void LiveGroupClass::receiveGroup(const QJsonObject &info, bool teacherClassOn)
{
    const QJsonObject dto = info.value(QStringLiteral("liveGroupStudentDto")).toObject();
    const QJsonObject pk = info.value(QStringLiteral("groupPk")).toObject();
    const QVariantMap groupData{{"groupPk", pk.toVariantMap()},
                                {"pkData", info.value(QStringLiteral("pkData")).toObject().toVariantMap()}};
    classroom::setProp(kwo::appkey::GroupInfo, pk.toVariantMap());
    classroom::setProp(kwo::appkey::GroupName, classroom::asText(dto.value(QStringLiteral("groupName"))));
    m_rooms->setGroupData(groupData);
    if (m_controller)
        m_controller->joinGroupRoom();
    if (teacherClassOn) {
        // groupShown() is asked with this same key, so the order, course id and then lesson id,
        // has to match what its callers build.
        const QString key = classroom::prop(kwo::appkey::CourseId) + classroom::prop(kwo::appkey::DiyLessonId);
        if (!m_shownLessons.contains(key)) {
            showGroupAnimation(info);
            m_shownLessons.append(key);
        }
    }
    // Starting a running timer restarts it: two group results in quick succession lead to one
    // request, counted from the second.
    m_initTimer.start();
}

void LiveGroupClass::receiveInitInfo(const QJsonObject &data)
{
    qInfo().noquote() << "LivingRoom::slotReceiveGroupInitInfo" << classroom::masked(data);
    const QJsonObject d = data.value(QStringLiteral("data")).toObject();
    if (!d.value(QStringLiteral("raiseHandFlag")).toBool())
        return;
    // Stored before the forceEnd check below, so the log id is kept for a speech that was already
    // ended too.
    classroom::setProp(kwo::appkey::HandLogId, classroom::asText(d.value(QStringLiteral("logId"))));
    bool localRaised = false;
    const int speakStatus = classroom::countOf(d.value(QStringLiteral("speakStatus")));
    if (speakStatus == 1 && m_controller) {
        // Iterating over a copy of the map keeps the loop valid if a slot of signalStudentHanup
        // changes the controller's users.
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (const QJsonValue &raised : d.value(QStringLiteral("raiseHandList")).toArray()) {
            const QString id = classroom::asText(raised);
            for (VideoUser *user : users) {
                if (!user || classroom::asText(user->getInfo().value(QStringLiteral("qvzStudentId"))) != id)
                    continue;
                emit user->signalStudentHanup(true);
                if (user->isLocal())
                    localRaised = true;
            }
        }
    }
    // The raised hands above have been signalled by now; a forced end holds back just the view's
    // hands-up and speaking state.
    if (d.value(QStringLiteral("forceEnd")).toBool())
        return;
    // A student is already speaking: the hands-up and speaking updates are both left to
    // showSpeakingStudentVideo after the wait, hence the return before the immediate ones below.
    if (speakStatus == 3 && d.value(QStringLiteral("raiseHandStudentFlag")).toBool()) {
        m_speakingVideoFlag = localRaised;
        m_speakingVideoInfo = d;
        m_speakingVideoTimer.start();
        return;
    }
    if (m_rooms->skin() == 0)
        m_rooms->onHandsUp(true, localRaised, false);
    // Speaking is under way without a raised-hand student in the reply, so the view is told of it
    // with no member.
    if (speakStatus == 3 && m_rooms->skin() == 0)
        m_rooms->onSpeakingChanged(true, nullptr, false, false);
}

void LiveGroupClass::receiveSpeakResult(const QJsonObject &data)
{
    qInfo().noquote() << "LivingRoom::slotReceiveSpeakResult" << classroom::masked(data);
    if (!data.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject d = data.value(QStringLiteral("data")).toObject();
    VideoUser *member = nullptr;
    if (d.value(QStringLiteral("raiseHand")).toBool() && m_controller)
        member = m_controller->getVideoUser(QStringLiteral("tav_s_")
                                            + classroom::asText(d.value(QStringLiteral("qvzStudentId"))));
    // No raised hand, no controller, an unknown student and a member of another group all end
    // here, and the views show speaking without a member. Past this point member is set, which
    // also proves m_controller non-null for the calls below.
    if (!member || !member->isSameGroup()) {
        m_rooms->onSpeakingChanged(true, nullptr, false, false);
        return;
    }
    m_rooms->onSpeakingChanged(true, member, true, false);
    m_controller->setSpeakingUser(member);
    // A remote preview is requested by SDK id, so a member without one is passed over, and the
    // local student needs no remote stream of their own.
    if (member->isPushInParentRoom() && !member->isLocal() && !member->getSdkId().isEmpty()) {
        m_controller->startRemotePreview(member->getSdkId(), 0, false);
        member->setEnableVideo(true);
    }
}

// Runs when the speaking wait ends. It updates the hands-up state first, then the speaker, and
// last the video, which needs both a stream and a controller.
void LiveGroupClass::showSpeakingStudentVideo(bool flag, const QJsonObject &info)
{
    if (m_rooms->skin() == 0)
        m_rooms->onHandsUp(true, flag, false);
    const QString speakerId = classroom::asText(info.value(QStringLiteral("speakQvzStudentId")));
    const bool videoStream = classroom::countOf(info.value(QStringLiteral("videoStream"))) == 1;
    VideoUser *member = m_controller ? m_controller->getVideoUser(QStringLiteral("tav_s_") + speakerId) : nullptr;
    // Set before the views receive the member, so the flag already matches this speech when they
    // read it.
    if (member)
        member->setPushInParentRoom(videoStream);
    // member may be null here: the views still learn that someone is speaking.
    m_rooms->onSpeakingChanged(true, member, true, false);
    if (m_controller)
        m_controller->setSpeakingUser(member);
    if (!videoStream || !m_controller)
        return;
    // The speaker's own client switches its live mode, while the other clients fetch the speaker's
    // picture as a remote preview.
    if (classroom::prop(kwo::appkey::QvzStudentId) == speakerId) {
        m_controller->switchLive(2);
    } else if (member && !member->getSdkId().isEmpty() && !member->isLocal()) {
        m_controller->startRemotePreview(member->getSdkId(), 0, false);
        member->setEnableVideo(true);
    }
}

void LiveGroupClass::endSpeaking(bool forceEnd)
{
    qInfo() << "LivingRoom::endGroupSpeaking"
            << "forceEnd ==" << forceEnd;
    if (!m_controller)
        return;
    m_controller->switchPushRoom(false);
    // The speaker is read from the controller for the view, so setSpeakingUser(nullptr) has to
    // stay after this call.
    if (m_rooms->skin() == 0)
        m_rooms->onSpeakingChanged(false, m_controller->getSpeakingUser(), true, forceEnd);
    m_controller->setSpeakingUser(nullptr);
}

void LiveGroupClass::studentHandsUp(const QJsonValue &data)
{
    qInfo().noquote() << "LivingRoom::onReceiveStudentHandup"
                      << "json  ===" << classroom::masked(data.toObject());
    if (VideoUser *member = memberOfStudent(m_controller, studentIdOf(data)))
        emit member->signalStudentHanup(true);
}

void LiveGroupClass::studentLike(const QJsonValue &data)
{
    qInfo().noquote() << "LivingRoom::onReceiveStudentLike"
                      << "json  ===" << classroom::masked(data.toObject());
    if (VideoUser *member = memberOfStudent(m_controller, studentIdOf(data)))
        emit member->signalPlayLikeAnimation();
}

void LiveGroupClass::switchPushRoom(const QJsonValue &data)
{
    qInfo().noquote() << "LivingRoom::onReceiveSwitchPushRoom"
                      << "json  ===" << classroom::masked(data.toObject());
    if (!m_controller)
        return;
    const QString own = classroom::prop(kwo::appkey::QvzStudentId);
    // The id field may list several students separated by commas. For own id "7", the text "5, 7"
    // splits into "5" and " 7", and the trimmed second piece matches; "17" does not, since whole
    // ids are compared.
    const QStringList ids = studentIdOf(data).toString().split(QLatin1Char(','));
    bool mine = false;
    // The check for an empty own id matters because splitting an empty text yields one empty
    // piece, which would otherwise match. A student who is not listed is switched with false, not
    // left as they were.
    for (const QString &id : ids)
        mine = mine || (!own.isEmpty() && id.trimmed() == own);
    m_controller->switchPushRoom(mine);
}

void LiveGroupClass::pkScore(const QJsonValue &data)
{
    m_rooms->groupPkScore(data.toObject().toVariantMap());
}

// m_shownLessons is kept, so entering the same lesson again does not replay its animation. The
// timer callbacks test m_left as well.
void LiveGroupClass::stop()
{
    m_initTimer.stop();
    m_speakingVideoTimer.stop();
}

void LiveGroupClass::showGroupAnimation(const QJsonObject &groupResult)
{
    qInfo() << "LivingRoom::showGroupAnimation";
    QJsonArray members;
    // The list passed on holds the teammates without the local student. Without a controller it
    // stays empty and the animation still plays.
    if (m_controller) {
        const QMap<QString, VideoUser *> users = m_controller->getVideoUsers();
        for (VideoUser *user : users)
            if (user && user->getType() == 2 && user->isSameGroup() && !user->isLocal())
                members.append(user->getInfo());
    }
    // Emitted before the animation exists, so whatever has to make way can do so before it is
    // shown.
    emit aboutToCover();
    auto *animation = new GroupAnimationWidget(m_popupParent);
    animation->setObjectName(QStringLiteral("groupAnimation"));
    animation->setFixedSize(m_popupParent->size());
    animation->setGroupInfo(members, groupResult);
    animation->move(0, 0);
    animation->show();
    animation->raise();
    animation->startAnimation();
}
