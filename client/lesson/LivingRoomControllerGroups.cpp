// The controller's member lists and the recorded lesson's start: the group's
// members, the special course's students, the recorded-lesson player, and
// the room's video of every student.
#include "common/AppPropertyKeys.h"
#include "lesson/ClassroomValues.h"
#include "lesson/LivingRoomController.h"
#include "lesson/VideoUser.h"

#include <pendra/Pendra.h>

#include <QDebug>
#include <QJsonDocument>
#include <QList>

using namespace classroom;

namespace {

// A group or a special course holds a few dozen students; entries beyond
// this many in one list are left out, so that a broken reply cannot flood
// the classroom with tiles.
constexpr int kMaxListMembers = 500;

// The first member of the SDK's list with the id; null when there is none.
const CRyUser *findUser(const QList<CRyUser> &members, const QString &id)
{
    // The result points into the caller's list, not at a copy, so it is valid only while that list
    // lives unchanged. Both callers hold the list in a const local for their whole loop.
    for (const CRyUser &u : members)
        if (u.userId == id)
            return &u;
    return nullptr;
}

QJsonArray bounded(const QJsonArray &list, const char *what)
{
    // A list of exactly 500 entries passes through whole; one of 501 is logged under the caller's
    // name and cut to entries 0 to 499.
    if (list.size() <= kMaxListMembers)
        return list;
    qWarning() << what << "keeps the first" << kMaxListMembers << "of" << list.size() << "entries";
    QJsonArray head;
    for (int i = 0; i < kMaxListMembers; ++i)
        head.append(list.at(i));
    return head;
}

} // namespace

// Creates the member for an unknown id, or updates the known one and announces it again. The
// result says nothing about success: false means the controller was deleted during the call, so
// the caller must return at once without touching a member of the class.
bool LivingRoomController::createOrUpdateMember(const QString &id, const QJsonObject &member)
{
    // Taken before the calls below, because what they trigger may delete this object. Afterwards
    // only this local pointer may be read to find that out.
    QPointer<LivingRoomController> self(this);
    if (!m_users.contains(id)) {
        creatVideoUser(member);
        return !self.isNull();
    }
    VideoUser *user = m_users.value(id);
    // The id can be in the map with a null value. There is nothing to update then, but the
    // controller is alive, so the caller's loop goes on.
    if (!user)
        return true;
    user->updateUser(member);
    if (!self)
        return false;
    emit signalOnUserJoin(user);
    return !self.isNull();
}

// Turns the group reply into members, joining each list entry with what the SDK knows of the same
// student. onGroupStudent calls it and must check afterwards that the controller still exists,
// since the loop can end early for that reason.
void LivingRoomController::initGroupResult(QJsonObject data)
{
    qDebug().noquote() << "LivingRoomController::initGroupResult"
                       << "group info ==" << masked(data);
    const QString groupCode = asText(data.value("liveGroupStudentDto").toObject().value("groupCode"));
    // Stored before the members are built; slotUserLogin later compares this property with a
    // newcomer's group to tell teammates from others.
    setProp(kwo::appkey::GroupId, groupCode);
    const QString local = localId();
    // The local member may exist before the group reply arrives, so its group is set here too.
    // With no such member yet, value() gives null and the step is skipped.
    if (VideoUser *user = m_users.value(local, nullptr))
        user->setGroupId(groupCode);
    const QJsonArray list = bounded(data.value("resultList").toArray(), "LivingRoomController::initGroupResult");
    m_livingParams.insert("liveGroupStudentDto", data);

    CSDKManager *bridge = sdk();
    // State and user list are read once, so all entries are judged against the same snapshot, and
    // the pointers from findUser stay valid through the loop.
    const CRyStreamState s = bridge->GetStreamState();
    const QList<CRyUser> members = bridge->GetUserList();
    for (const QJsonValue &value : list) {
        const QJsonObject e = value.toObject();
        // Member ids are the student id with a prefix: student 123 becomes "tav_s_123". The same
        // form is built in onComboData and takeLinkmicMember, so a change here has to be made
        // there as well.
        const QString id = QStringLiteral("tav_s_") + asText(e.value("qvzStudentId"));
        bool online = false;
        bool enableAudio = false;
        bool teacherAudioMute = false;
        // A student the SDK does not list keeps the three defaults and still becomes a member,
        // shown as offline with the microphone off.
        if (const CRyUser *u = findUser(members, id)) {
            online = u->status == 1;
            // Both the student's own flag and the main room's permission must be 1. With
            // enableAudio 1 and parentRoomEnableAudio 0 the member counts as muted.
            const bool audioMuted = !(u->enableAudio == 1 && s.parentRoomEnableAudio == 1);
            const bool videoMuted = !(u->enableVideo == 1 && s.parentRoomEnableVideo == 1);
            qDebug() << "LivingRoomController::initGroupResult"
                     << "userId ==" << id << "localAudioMuteState ===" << audioMuted
                     << "localVideoMuteState ==" << videoMuted;
            // Audio goes into the member, while the video state above serves the log. Video starts
            // as off here and is switched on by slotStudentVideoStateChanged when the stream
            // reports state 0.
            enableAudio = !audioMuted;
            teacherAudioMute = s.parentRoomEnableAudio == 0 ? true : u->enableAudio != 0;
        }
        // The local student stays the local member: otherwise the own
        // camera would be laid out as a teammate's tile.
        const QJsonObject member{{"id", id},
                                 {"type", "student"},
                                 {"isLocal", id == local},
                                 {"isOnline", online},
                                 {"info", e},
                                 {"combo", countOf(e.value("comboCount"))},
                                 {"enableVideo", false},
                                 {"enableAudio", enableAudio},
                                 {"teacherAudioMute", teacherAudioMute},
                                 {"groupId", asText(e.value("groupCode"))}};
        if (!createOrUpdateMember(id, member))
            return;
    }
}

// Builds the other students of a special course. Unlike initGroupResult it leaves out the local
// student and starts everyone with audio and video off, whatever the SDK reports.
void LivingRoomController::initSpecialGroupResult(QJsonArray list)
{
    qDebug().noquote() << "LivingRoomController::initSpecialGroupResult"
                       << "specialGroupInfo info =="
                       << QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    const QList<CRyUser> members = sdk()->GetUserList();
    const QString local = localId();
    for (const QJsonValue &value : bounded(list, "LivingRoomController::initSpecialGroupResult")) {
        // A modifiable copy, because three of its fields are rewritten below before it becomes the
        // member's info.
        QJsonObject e = value.toObject();
        const QString id = QStringLiteral("tav_s_") + asText(e.value("qvzStudentId"));
        if (id == local)
            continue;
        const CRyUser *u = findUser(members, id);
        // The null test comes first: a student missing from the SDK's list is offline.
        const bool online = u && u->status == 1;
        // Writing the values back as text means that these three keys exist in the info as
        // strings, even if the entry lacked one of them.
        for (const char *key : {"studentName", "qvzStudentId", "path"})
            e.insert(QLatin1String(key), asText(e.value(QLatin1String(key))));
        const QJsonObject member{{"id", id},
                                 {"type", "student"},
                                 {"isLocal", false},
                                 {"isOnline", online},
                                 {"info", e},
                                 {"enableVideo", false},
                                 {"enableAudio", false},
                                 {"teacherAudioMute", false},
                                 {"isSpecialCourseStudent", true}};
        if (!createOrUpdateMember(id, member))
            return;
    }
}

void LivingRoomController::muteAllStudentVideo(bool mute)
{
    // Guarded: a member's receivers may end the lesson meanwhile.
    QList<QPointer<VideoUser>> students;
    // This pass only collects. Calling the members from here could let a receiver change m_users
    // while it is being iterated.
    for (VideoUser *user : qAsConst(m_users))
        if (user && user->getType() == VideoUser::Student)
            students << user;
    // Works on the local list alone, so the loop can finish even if the controller is deleted
    // halfway; members deleted meanwhile read as null and are skipped.
    for (const QPointer<VideoUser> &user : qAsConst(students))
        if (user)
            user->setVideoMutedByRoom(mute);
}

// --- Recorded lesson ---------------------------------------------------------

QWidget *LivingRoomController::getCamPlayerWidget() const
{
    // Null until initRecordLiving has created the player, so callers must expect that.
    return m_pendra ? m_pendra->CamPlayerObj() : nullptr;
}

QWidget *LivingRoomController::getCWPlayerWidget() const
{
    return m_pendra ? m_pendra->CWPlayerObj() : nullptr;
}

// Adds or removes the four links between the player and the controller. Both branches must name
// the same pairs, or a link would outlive the disconnect.
void LivingRoomController::connectPlayer(bool connect)
{
    Pendra *player = m_pendra;
    if (!player)
        return;
    using C = LivingRoomController;
    if (!connect) {
        // Names exact signal and receiver pairs, so connections made by others to the same player
        // stay in place.
        QObject::disconnect(player, &Pendra::signal_out_start_play, this, &C::slotRecordLivingStarted);
        QObject::disconnect(player, &Pendra::signal_update_im, this, &C::signal_update_im);
        QObject::disconnect(player, &Pendra::signal_pendra_msg, this, &C::signal_pendra_msg);
        QObject::disconnect(player, &Pendra::signal_live_room_status_changed, this,
                            &C::signal_live_room_status_changed);
        return;
    }
    // Unique: a second recorded start before a disconnect adds nothing.
    QObject::connect(player, &Pendra::signal_out_start_play, this, &C::slotRecordLivingStarted, Qt::UniqueConnection);
    // This and the two below join signal to signal: the player's signal is emitted on as the
    // controller's own. Qt::UniqueConnection works with pointers to member functions but not with
    // lambdas, so replacing one by a lambda would lose the protection against doubles.
    QObject::connect(player, &Pendra::signal_update_im, this, &C::signal_update_im, Qt::UniqueConnection);
    QObject::connect(player, &Pendra::signal_pendra_msg, this, &C::signal_pendra_msg, Qt::UniqueConnection);
    QObject::connect(player, &Pendra::signal_live_room_status_changed, this, &C::signal_live_room_status_changed,
                     Qt::UniqueConnection);
}

// Starts a recorded lesson from the SDK's playback data. The outcome is reported through
// signalLivingInitResult, either by failRecordLiving or by the player's answer.
void LivingRoomController::initRecordLiving()
{
    CSDKManager *bridge = sdk();
    const QList<CPlaybackInfo> infos = bridge->GetPlaybackInfo();
    const QList<CPlaybackMsg> msgs = bridge->GetPlaybackMsg();
    if (infos.isEmpty()) {
        qDebug() << "LivingRoomController::initRecordLiving"
                 << "listInfo.count()  <= 0";
        failRecordLiving();
        return;
    }
    // Refers into the local list, which lives to the end of the method. Further entries are not
    // used.
    const CPlaybackInfo &p = infos.first();
    const int liveMode = countOf(m_livingParams.value("courseLessonDto").toObject().value("liveMode"));
    PendraParam param;
    bool usable = false;
    // Mode 302 needs both addresses and fails if either is empty. In the other modes the camera
    // address alone is played, and it is passed in cw_url, with cam_url left unset.
    if (liveMode == 302) {
        param.type = 3;
        param.cw_url = p.playbackUrl;
        param.cam_url = p.camUrl;
        qDebug() << "Playback:url:" << p.playbackUrl << "cam_url:" << p.camUrl;
        usable = !p.playbackUrl.isEmpty() && !p.camUrl.isEmpty();
    } else {
        param.type = 4;
        param.cw_url = p.camUrl;
        qDebug() << "Playback:url:" << p.camUrl;
        usable = !p.camUrl.isEmpty();
    }
    if (!usable) {
        failRecordLiving();
        return;
    }
    param.live_type = 0;
    param.start_time = p.startTime;
    param.end_time = p.endTime;
    // A property that was not set gives an invalid variant, which reads as 0.
    param.lessonStartTime = qApp->property(kwo::appkey::LessonStartTime).toLongLong();
    param.lessonEndTime = qApp->property(kwo::appkey::LessonEndTime).toLongLong();
    param.course_id = prop(kwo::appkey::CourseId);
    param.diy_lesson_id = prop(kwo::appkey::DiyLessonId);
    param.user_id = prop(kwo::appkey::UserId);
    param.qvz_student_id = prop(kwo::appkey::QvzStudentId);

    QList<PendraPoint> points;
    points.reserve(msgs.size());
    for (const CPlaybackMsg &m : msgs)
        points.append(PendraPoint{m.timestamp, m.content});

    // Created once as a child of the controller and reused by a later start.
    if (!m_pendra)
        m_pendra = new Pendra(this);
    // Must come before EnterLive, which answers during the call; connected afterwards, the start
    // result would be missed.
    connectPlayer(true);
    // Answered at once through slotRecordLivingStarted, whose receivers may
    // delete the controller (and the player with it): nothing follows here.
    m_pendra->EnterLive(param, points);
}

void LivingRoomController::slotRecordLivingStarted(bool isSuccess)
{
    qDebug() << "LivingRoomController::slotRecordLivingStarted"
             << "isSuccess ==" << isSuccess;
    emit signalLivingInitResult(isSuccess);
}

void LivingRoomController::failRecordLiving()
{
    // The receivers of the result may delete the controller, and the message box is shown only if
    // they did not.
    QPointer<LivingRoomController> self(this);
    emit signalLivingInitResult(false);
    if (!self)
        return;
    showInfoBox(QStringLiteral("初始化失败"), QStringLiteral("获取精品课资源失败"));
}
