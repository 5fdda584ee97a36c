// The controller's handling of the bridge's room events and member changes,
// each delivered as the bridge's own signal while no SDK session runs (the
// bridge's calls are then only logged).
#include "lesson/LivingRoomController.h"

#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "RecordingHttpOperator.h"
#include "lesson/VideoUser.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Application properties outlive a test, so TearDown clears the ones listed here. A test that sets
// another one must add it or clear it itself, as the network test does with networkStatus.
const char *const kEventProperties[] = {"qvzStudentId", "roomType",        "groupId",  "isSpecialCourse",
                                        "localCombo",   "studentShowName", "courseId", "lectureId"};

CSDKManager *sdk()
{
    return CSDKManager::GetSDKManagerInst();
}

// Turns the log into a list of bridge calls, taking the text after the marker: a line ending in
// "CSDKManager::StopPublish true" gives "StopPublish true". Lines without the marker are skipped.
// Queries are left out by their first word, with or without arguments, so the expected lists do
// not break when the controller reads state more often.
QStringList bridgeCalls(const testsupport::LogCapture &log)
{
    static const QStringList reads{"GetStreamState", "GetUserList", "GetDeviceState"};
    QStringList calls;
    for (const QString &line : log.lines()) {
        const int at = line.indexOf("CSDKManager::");
        if (at < 0)
            continue;
        const QString call = line.mid(at + int(qstrlen("CSDKManager::"))).trimmed();
        if (!call.isEmpty() && !reads.contains(call.section(' ', 0, 0)))
            calls << call;
    }
    return calls;
}

CSignalMessageInfo message(const QString &body)
{
    CSignalMessageInfo info;
    info.type = 1000101;
    info.body = body;
    return info;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The extra keys go in last and insert replaces an existing key, so a test can override a default:
// {"enableVideo", false} turns the preset true into false.
QJsonObject student(const QString &id, const QJsonObject &extra = QJsonObject())
{
    QJsonObject member{{"id", id}, {"type", "student"}, {"isOnline", true}, {"enableVideo", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        member.insert(it.key(), it.value());
    return member;
}

// Runs each test against a controller already connected to the bridge singleton, with its HTTP
// requests caught by op. The local student is number 7, hence the member id tav_s_7 in the tests.
// Tests built on a Case struct replace the controller for each row, so no member or state carries
// over from one row to the next.
class LivingRoomControllerEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qApp->setProperty("qvzStudentId", "7");
        qApp->setProperty("roomType", 1);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        ASSERT_TRUE(controller->requestLivingParams(QJsonObject{})); // connects it
    }
    void TearDown() override
    {
        // The controller goes first, while the properties still hold, so it does not see them
        // vanish. An invalid QVariant removes a dynamic property instead of leaving an empty one.
        controller.reset();
        for (const char *name : kEventProperties)
            qApp->setProperty(name, QVariant());
    }

    // Declared before the controller, which is given a bare pointer to it, so it is destroyed
    // later.
    RecordingHttpOperator op;
    std::unique_ptr<LivingRoomController> controller;
};

// The main window hears the detector first and stores its report in
// "networkStatus"; the controller still toasts once per loss.
TEST_F(LivingRoomControllerEventsTest, NetworkLossToastsOncePerLoss)
{
    QSignalSpy toasts(controller.get(), &LivingRoomController::signalShowToast);
    // The property is written before the slot runs, so comparing the report with networkStatus
    // would show no change. The loss has to be judged against the controller's own memory of the
    // last report.
    const auto report = [&](bool normal) {
        qApp->setProperty("networkStatus", normal);
        QMetaObject::invokeMethod(controller.get(), "slotNetworkStatus", Q_ARG(bool, normal));
    };
    report(true);
    report(false);
    report(false);
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), QStringLiteral("网络未连接，请检查网络设置"));
    // Being back online arms the toast again: the reports true, false, false, true, false give two
    // toasts.
    report(true);
    report(false);
    EXPECT_EQ(toasts.count(), 2);
    qApp->setProperty("networkStatus", QVariant());
}

TEST_F(LivingRoomControllerEventsTest, MissedExercisesOnlyLeaveARemedyEvent)
{
    QSignalSpy dots(controller.get(), &LivingRoomController::sigAddDot_Y);
    QSignalSpy passed(controller.get(), &LivingRoomController::signalOnSignalMsg);
    const auto exercise = [](const QJsonObject &data) {
        return message(json(QJsonObject{{"code", 1000101}, {"data", data}}));
    };
    // Only the last entry leaves an event. The others have topic type 7 or 10, another code, no
    // JSON, or a code out of range. That code is 4295967397, whose low 32 bits are 1000101 again,
    // so a narrowing conversion would take it for an exercise push.
    const std::vector<CSignalMessageInfo> missed{
        exercise(QJsonObject{{"topicType", 7}, {"layoutId", 4}, {"exciseLogId", 1}}),
        exercise(QJsonObject{{"topicType", 10}, {"exciseLogId", 2}}),
        message(json(QJsonObject{{"code", 1000005}, {"data", QJsonObject{{"topicType", 3}}}})),
        message("not json"),
        // 1000101 past 2^32: no code, not an exercise push.
        message(json(QJsonObject{{"code", 1000101.0 + 4294967296.0},
                                 {"data", QJsonObject{{"topicType", 3}, {"exciseLogId", 9}}}})),
        exercise(QJsonObject{{"topicType", 3}, {"exciseLogId", 3000000005.0}}),
    };
    emit sdk()->sigSignalOfflineMessageEx(QVariant::fromValue(missed));
    emit sdk()->sigSignalOfflineMessageEx(QVariant(42)); // not a list: nothing

    // The log id 3000000005 does not fit a signed 32-bit integer; cut to one it would read
    // -1294967291. The event must carry it in full, as a string.
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toJsonObject(), (QJsonObject{{"eventId", "interactiveNAGetSignalByRemedy"},
                                                            {"eventName", QStringLiteral("获取到互动题补偿信令")},
                                                            {"eventLevel", "info"},
                                                            {"eventType", "interactiveTraceLog"},
                                                            {"messageId", "3000000005"}}));
    EXPECT_EQ(passed.count(), 0);

    // A live message that is no record is refused with a warning.
    testsupport::LogCapture log;
    emit sdk()->sigSignalMessageEx(QVariant(42));
    EXPECT_EQ(passed.count(), 0);
    EXPECT_TRUE(log.has("slotSignalMessageEx convert failed!"));
}

// A burst of 1,000 teacher messages in one turn of the event loop goes on to
// the classroom a slice at a time: a timer posted during the burst fires
// before its last message is handled, every message is handled once in its
// order, and the same text again goes on as the message it is. A lesson left drops
// what still waits.
TEST_F(LivingRoomControllerEventsTest, ABurstOfMessagesLeavesTheGuiThreadFreeBetweenSlices)
{
    QStringList handled;
    QObject::connect(controller.get(), &LivingRoomController::signalOnSignalMsg,
                     [&](int, const QString &body) { handled << body; });
    int handledWhenTheTimerFired = -1;
    const int burst = 1000;
    for (int i = 0; i < burst; ++i) {
        emit sdk()->sigSignalMessageEx(QVariant::fromValue(message(QString::number(i))));
        // Posted right after the first message, so the timer is due before the rest of the queue
        // can be worked off. The size it records shows how far the controller had got when the
        // event loop had a turn.
        if (i == 0)
            QTimer::singleShot(0, [&] { handledWhenTheTimerFired = handled.size(); });
    }
    // The same text again is another message of the teacher's (every close
    // reads the same): it goes on too.
    emit sdk()->sigSignalMessageEx(QVariant::fromValue(message(QString::number(burst - 1))));
    EXPECT_LT(handled.size(), burst) << "the whole burst was handled in one turn";
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() >= burst + 1; }));
    EXPECT_GE(handledWhenTheTimerFired, 1);
    EXPECT_LT(handledWhenTheTimerFired, burst) << "the timer waited for the whole burst";
    // Another turn of the loop gives a message delivered twice the chance to show before the exact
    // count.
    QCoreApplication::processEvents();
    ASSERT_EQ(handled.size(), burst + 1);
    for (int i = 0; i < burst; ++i)
        ASSERT_EQ(handled.at(i), QString::number(i));
    EXPECT_EQ(handled.last(), QString::number(burst - 1));

    // More than the queue holds: every one comes, in order.
    handled.clear();
    // One slice, a full queue and 80 more, so the burst runs past the queue's capacity whatever
    // the two constants are.
    const int flood = MessagePacer::SliceSize + MessagePacer::Capacity + 80;
    for (int i = 0; i < flood; ++i)
        emit sdk()->sigSignalMessageEx(QVariant::fromValue(message("flood " + QString::number(i))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() >= flood; }));
    testsupport::processEventsFor(50);
    ASSERT_EQ(handled.size(), flood);
    for (int i = 0; i < flood; ++i)
        ASSERT_EQ(handled.at(i), "flood " + QString::number(i));

    // Left with messages waiting: none of them reaches the classroom, nor
    // the lesson entered next, whose own messages all come.
    handled.clear();
    for (int i = 0; i < burst; ++i)
        emit sdk()->sigSignalMessageEx(QVariant::fromValue(message("left " + QString::number(i))));
    // Some messages may have gone on already within the emits. Only those still queued are to be
    // dropped, so the size is taken here rather than expected to be 0.
    const int before = handled.size();
    controller->leaveLivingRoom(false);
    testsupport::processEventsFor(200);
    EXPECT_EQ(handled.size(), before);
    handled.clear();
    // The controller still listens after leaving, and the dropped queue must leave no trace:
    // exactly these three come, with no "left" message before them.
    for (int i = 0; i < 3; ++i)
        emit sdk()->sigSignalMessageEx(QVariant::fromValue(message("next " + QString::number(i))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() >= 3; }));
    testsupport::processEventsFor(100);
    EXPECT_EQ(handled, (QStringList{"next 0", "next 1", "next 2"}));
}

// A message for one room only (its "scope") goes on in that room: the room
// the controller moved the student to, whatever the application's
// "roomType" says meanwhile.
TEST_F(LivingRoomControllerEventsTest, TheScopeFilterFollowsTheRoomTheControllerMovedTo)
{
    QStringList handled;
    QObject::connect(controller.get(), &LivingRoomController::signalOnSignalMsg,
                     [&](int, const QString &body) { handled << body; });
    const auto scoped = [](int scope) {
        CSignalMessageInfo info = message(QStringLiteral("scope %1").arg(scope));
        info.sessionContext = json(QJsonObject{{"scope", scope}});
        return QVariant::fromValue(info);
    };
    for (const int room : {2, 1}) {
        SCOPED_TRACE(room);
        controller->switchLivingRoom(room);
        // 3 - room is the other room: 1 while the controller is in 2, and 2 while it is in 1. A
        // filter that read the property would let the wrong scope through.
        qApp->setProperty("roomType", 3 - room);
        handled.clear();
        for (const int scope : {1, 2, 0})
            emit sdk()->sigSignalMessageEx(scoped(scope));
        ASSERT_TRUE(testsupport::waitUntil([&] { return handled.size() >= 2; }));
        testsupport::processEventsFor(50);
        // Of the scopes 1, 2 and 0 sent in room 2, 2 and 0 go on; 0 passes in both rooms.
        EXPECT_EQ(handled, (QStringList{QStringLiteral("scope %1").arg(room), "scope 0"}));
    }
}

TEST_F(LivingRoomControllerEventsTest, ClassmatesAreSilentInTheMainRoomUnlessTheyMaySpeak)
{
    // prepare sets up the members before the log is watched, and calls is the full list of bridge
    // calls the event may cause, empty meaning none.
    struct Case
    {
        const char *name;
        QString uid;
        int state;
        std::function<void(LivingRoomController &)> prepare;
        QStringList calls;
    };
    // The bridge's uid wraps the member id: 1400_tav_s_8_main belongs to tav_s_8, and the
    // controller has to find the member through it.
    const QString uid = "1400_tav_s_8_main";
    const QStringList muted{"MuteRemoteAudioStream 1400_tav_s_8_main true false"};
    // A classmate whose main-room audio opens is muted unless link-mic, the special course or
    // speaking exempts them. An unknown classmate is muted too, while an unknown teacher is left
    // alone. State 0 means the audio is there and 1 that it is gone, and audio that is gone needs
    // no muting.
    const QList<Case> cases{
        {"a plain classmate", uid, 0, [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8")); }, muted},
        {"on link-mic",
         uid,
         0,
         [](LivingRoomController &c) {
             c.creatVideoUser(student("tav_s_8", {{"lectureLinkmic", true}}));
         },
         {}},
        {"special-course student",
         uid,
         0,
         [](LivingRoomController &c) {
             c.creatVideoUser(student("tav_s_8", {{"isSpecialCourseStudent", true}}));
         },
         {}},
        {"speaking",
         uid,
         0,
         [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8"))->setSpeaking(true); },
         {}},
        {"not a member", uid, 0, [](LivingRoomController &) {}, muted},
        {"audio gone", uid, 1, [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8")); }, {}},
        {"a teacher", "tav_t_1", 0, [](LivingRoomController &) {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The assignment destroys the previous row's controller and with it its connections, so a
        // single controller answers the signal and the log does not show calls twice.
        controller = std::make_unique<LivingRoomController>();
        ASSERT_TRUE(controller->initSDK(true));
        c.prepare(*controller);
        testsupport::LogCapture log;
        emit sdk()->sigRemoteAudioStateChanged(c.uid, c.state);
        EXPECT_EQ(bridgeCalls(log), c.calls);
        // The "not a member" and "a teacher" rows have no tav_s_8, so the check is skipped there.
        // Elsewhere the member holds the uid when its audio is there and an empty id when it is
        // gone.
        if (VideoUser *user = controller->getVideoUser("tav_s_8")) {
            EXPECT_EQ(user->getSdkId(), c.state == 0 ? uid : QString());
        }
    }
}

TEST_F(LivingRoomControllerEventsTest, RemoteVideoStatesStartOrStopMainRoomPreviews)
{
    // reported is the id passed on in signalRemoteVideoStateChanged. enableVideo is the flag of
    // tav_s_8 afterwards, also in the rows where the event concerns someone else.
    struct Case
    {
        const char *name;
        QString uid;
        int state;
        std::function<void(LivingRoomController &)> prepare;
        QStringList calls;
        QString reported;
        bool enableVideo;
    };
    const QString uid = "1400_tav_s_8_main";
    const auto plain = [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8")); };
    // Main-room video of a classmate is previewed for the one who speaks; in the other classmate
    // rows the preview is stopped, even for a classmate the controller does not know. Unknown
    // teachers and assistants cause no bridge call. Each event is still reported, under the member
    // id where the preview starts and under the bridge's uid in the other rows.
    const QList<Case> cases{
        {"available, neither speaking nor on link-mic",
         uid,
         0,
         plain,
         {"StopRemotePreview 1400_tav_s_8_main 0 false"},
         uid,
         true},
        {"available while speaking",
         uid,
         0,
         [](LivingRoomController &c) {
             VideoUser *u = c.creatVideoUser(student("tav_s_8", {{"enableVideo", false}}));
             c.setSpeakingUser(u);
         },
         {"StartRemotePreview 1400_tav_s_8_main 0 false"},
         "tav_s_8",
         true},
        {"gone after pushing in the parent room",
         uid,
         1,
         [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8"))->setPushInParentRoom(true); },
         {"StopRemotePreview 1400_tav_s_8_main 0 false"},
         uid,
         false},
        {"unknown classmate",
         "1400_tav_s_9_main",
         0,
         plain,
         {"StopRemotePreview 1400_tav_s_9_main 0 false"},
         "1400_tav_s_9_main",
         true},
        {"unknown teacher", "tav_t_9", 0, plain, {}, "tav_t_9", true},
        {"unknown assistant", "tav_a_9", 1, plain, {}, "tav_a_9", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        ASSERT_TRUE(controller->initSDK(true));
        c.prepare(*controller);
        QSignalSpy reported(controller.get(), &LivingRoomController::signalRemoteVideoStateChanged);
        testsupport::LogCapture log;
        emit sdk()->sigRemoteVideoStateChanged(c.uid, c.state);
        EXPECT_EQ(bridgeCalls(log), c.calls);
        ASSERT_EQ(reported.count(), 1);
        EXPECT_EQ(reported.at(0).at(0).toString(), c.reported);
        EXPECT_EQ(reported.at(0).at(1).toInt(), c.state);
        // tav_s_8 exists in every row, because each prepare creates it, so the result can be used
        // without a null check.
        EXPECT_EQ(controller->getVideoUser("tav_s_8")->isEnableVideo(), c.enableVideo);
    }
}

TEST_F(LivingRoomControllerEventsTest, FramesAndVolumesReachTheirMember)
{
    VideoUser *local = controller->creatVideoUser(student("tav_s_7", {{"isLocal", true}}));
    VideoUser *classmate = controller->creatVideoUser(student("tav_s_8"));
    // The screen is a member of its own, named after the teacher with _screen added. Stream type 1
    // of uid tav_t_1 goes to it, while type 0 would need a member tav_t_1.
    VideoUser *screen = controller->creatVideoUser(QJsonObject{{"id", "tav_t_1_screen"}, {"type", "teacher_screen"}});
    QMap<VideoUser *, QList<QPair<uchar *, uint>>> frames;
    for (VideoUser *user : {local, classmate, screen})
        QObject::connect(user, &VideoUser::signalReceiveVideoData, user,
                         [&frames, user](uchar *data, uint width, uint) {
                             frames[user].append({data, width});
                         });
    // Six bytes are one 2x2 I420 picture: 4 of luma, 1 of U and 1 of V. The frames announced as
    // 4x2 would need 12, which does not matter here because the receivers note only the pointer
    // and the width.
    uchar picture[6] = {1, 2, 3, 4, 5, 6};

    // An empty uid stands for the local student, here and for the volumes below.
    emit sdk()->sigReceiveVideoData("", 0, picture, 2, 2);
    emit sdk()->sigReceiveVideoData("1400_tav_s_8_main", 0, picture, 2, 2);
    emit sdk()->sigReceiveVideoData("tav_t_1", 1, picture, 4, 2);
    emit sdk()->sigReceiveVideoData("tav_t_2", 1, picture, 4, 2); // no such screen: dropped
    emit sdk()->sigReceiveVideoData("tav_t_1", 0, picture, 4, 2); // no camera member: dropped
    EXPECT_EQ(frames.value(local).size(), 1);
    EXPECT_EQ(frames.value(classmate).size(), 1);
    ASSERT_EQ(frames.value(screen).size(), 1);
    EXPECT_EQ(frames.value(screen).at(0).first, picture); // handed on, not copied
    EXPECT_EQ(frames.value(screen).at(0).second, 4u);

    QSignalSpy localVolume(local, &VideoUser::signalVolumeChanged);
    QSignalSpy classmateVolume(classmate, &VideoUser::signalVolumeChanged);
    emit sdk()->sigVolumeChanged("", 40, 1, 2);
    emit sdk()->sigVolumeChanged("1400_tav_s_8_main", 60, 2, 2);
    ASSERT_EQ(localVolume.count(), 1);
    EXPECT_EQ(localVolume.at(0).at(0).toInt(), 40);
    ASSERT_EQ(classmateVolume.count(), 1);
    EXPECT_EQ(classmateVolume.at(0).at(0).toInt(), 60);
}

// The controller remembers where a uid's camera frames go; whatever changes
// the members or the uids' keys between two frames, the next frame goes to
// the member the controller holds under the key now, or nowhere.
TEST_F(LivingRoomControllerEventsTest, CameraFramesFollowTheMembersAsTheyChange)
{
    // First is the model that got the first frame, Latest a newer model under the same id, and
    // Nobody an id with no model left.
    enum Receiver { First, Latest, Nobody };
    struct Case
    {
        const char *name;
        std::function<void(LivingRoomController &)> change;
        Receiver second; // who the second frame reaches
    };
    // Creating a member under an id already in use replaces the model instead of returning the old
    // one, so a remembered pointer would be out of date though still valid. Logging out leaves the
    // members in place, and frames go on to the same model.
    const std::vector<Case> cases{
        {"nothing changes", [](LivingRoomController &) {}, First},
        {"the member goes", [](LivingRoomController &c) { c.removeVideoUser("tav_s_8"); }, Nobody},
        // The first model stays alive (the controller's child) but is no
        // longer the member's.
        {"the member is made anew", [](LivingRoomController &c) { c.creatVideoUser(student("tav_s_8")); }, Latest},
        {"gone and back",
         [](LivingRoomController &c) {
             c.removeVideoUser("tav_s_8");
             c.creatVideoUser(student("tav_s_8"));
         },
         Latest},
        {"the session logs out", [](LivingRoomController &) { emit sdk()->sigLogout(); }, First},
    };
    uchar picture[6] = {1, 2, 3, 4, 5, 6};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        ASSERT_TRUE(controller->requestLivingParams(QJsonObject{}));
        QMap<VideoUser *, int> frames;
        const auto count = [&frames](VideoUser *user) {
            QObject::connect(user, &VideoUser::signalReceiveVideoData, user,
                             [&frames, user](uchar *, uint, uint) { ++frames[user]; });
        };
        // A QPointer turns null if a change deletes the model, so the comparisons below do not use
        // a dangling address.
        QPointer<VideoUser> first = controller->creatVideoUser(student("tav_s_8"));
        count(first);
        emit sdk()->sigReceiveVideoData("1400_tav_s_8_main", 0, picture, 2, 2);
        ASSERT_EQ(frames.value(first), 1);

        c.change(*controller);
        VideoUser *latest = controller->getVideoUser("tav_s_8");
        EXPECT_EQ(latest != nullptr, c.second != Nobody);
        EXPECT_EQ(latest && latest == first.data(), c.second == First);
        // The first model is connected already; connecting it again would count each frame twice.
        if (latest && latest != first.data())
            count(latest);
        frames.clear();
        emit sdk()->sigReceiveVideoData("1400_tav_s_8_main", 0, picture, 2, 2);
        // Summed over all models, so a frame that reached the old one as well, or instead, is
        // noticed.
        int reached = 0;
        for (int n : qAsConst(frames))
            reached += n;
        EXPECT_EQ(reached, c.second == Nobody ? 0 : 1);
        if (latest)
            EXPECT_EQ(frames.value(latest), 1);
    }
}

TEST_F(LivingRoomControllerEventsTest, JoiningTheGroupPublishesAndCreatesTheLocalMember)
{
    QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);
    testsupport::LogCapture log;
    // A nonzero result is a failed join: nothing is published and no member is announced.
    emit sdk()->sigOnJoinGroup(1);
    EXPECT_TRUE(bridgeCalls(log).isEmpty());
    EXPECT_EQ(joined.count(), 0);

    // Both properties are set before the successful join, because the local member created by it
    // takes its combo count, 5, from localCombo.
    qApp->setProperty("groupId", "g-3");
    qApp->setProperty("localCombo", 5);
    emit sdk()->sigOnJoinGroup(0);
    // Without a session every level of the stream state is enabled, so the
    // camera is previewed and both streams open. (The bridge logs the group
    // push as a publish on the group engine.)
    EXPECT_EQ(bridgeCalls(log),
              (QStringList{"EnableSubGroupMessageFilter true", "StartGroupPreview", "EnableLocalAudio true",
                           "StartPublish true", "MuteLocalVideoStream false true", "MuteLocalAudioStream false true"}));
    VideoUser *local = controller->getVideoUser("tav_s_7");
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->isLocal());
    EXPECT_TRUE(local->isSameGroup());
    EXPECT_EQ(local->getCombo(), 5);
    EXPECT_EQ(joined.count(), 1);

    // A parent-room join outside a special course does nothing.
    log.clear();
    emit sdk()->sigOnJoin(0);
    EXPECT_TRUE(bridgeCalls(log).isEmpty());
}

TEST_F(LivingRoomControllerEventsTest, MemberLoginsFollowTheGroupOnceItsDataArrived)
{
    const auto user = [](const QString &id, const QString &group, int role) {
        CRyUser u;
        u.userId = id;
        u.userName = "name-" + id;
        u.groupId = group;
        u.role = role;
        u.status = 1;
        u.enableAudio = 1;
        return QVariant::fromValue(u);
    };
    // Before the group data: every classmate, never the local student.
    emit sdk()->sigUserLogin(user("tav_s_7", "g-1", 12));
    emit sdk()->sigUserLogin(user("tav_s_8", "g-2", 12));
    EXPECT_EQ(controller->getVideoUsers().keys(), QStringList{"tav_s_8"});
    VideoUser *known = controller->getVideoUser("tav_s_8");
    // Before the group data the info holds the name alone. The student id and isNewJoined appear
    // for a teammate who first logs in after it, as tav_s_11 does below.
    EXPECT_EQ(known->getInfo(), (QJsonObject{{"studentName", "name-tav_s_8"}}));

    // Logout and login toggle the one model.
    emit sdk()->sigUserLogout(user("tav_s_8", "g-2", 12));
    EXPECT_FALSE(known->isOnline());
    emit sdk()->sigUserLogin(user("tav_s_8", "g-2", 12));
    EXPECT_TRUE(known->isOnline());
    EXPECT_EQ(controller->getVideoUser("tav_s_8"), known);

    // With the group data: only role 12 of the student's own group.
    qApp->setProperty("groupId", "g-1");
    controller->setGroupInfoReceived(true);
    // Each of these three logins fails on one point alone: the group g-2, the role 13, or being
    // the local student. The member list therefore stays as it was.
    emit sdk()->sigUserLogin(user("tav_s_9", "g-2", 12));
    emit sdk()->sigUserLogin(user("tav_s_10", "g-1", 13));
    emit sdk()->sigUserLogin(user("tav_s_7", "g-1", 12));
    EXPECT_EQ(controller->getVideoUsers().keys(), QStringList{"tav_s_8"});
    emit sdk()->sigUserLogin(user("tav_s_11", "g-1", 12));
    VideoUser *mate = controller->getVideoUser("tav_s_11");
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(mate->getInfo(),
              (QJsonObject{{"studentName", "name-tav_s_11"}, {"qvzStudentId", "11"}, {"isNewJoined", true}}));
    EXPECT_TRUE(mate->isSameGroup());

    // A teammate who comes back is asked for its combo count.
    emit sdk()->sigUserLogout(user("tav_s_11", "g-1", 12));
    // Requests up to here are thrown away, so the one found below was caused by the return and not
    // by the first login.
    op.posts.clear();
    emit sdk()->sigUserLogin(user("tav_s_11", "g-1", 12));
    EXPECT_TRUE(mate->isOnline());
    ASSERT_EQ(op.posts.size(), 1);
    EXPECT_EQ(op.posts.at(0).path, "tav/learning/studentWin/combo/getComboData");
    // The student id is the number at the end of the member id: tav_s_11 gives 11.
    EXPECT_EQ(op.posts.at(0).body.value("qvzStudentId"), QJsonValue("11"));
    EXPECT_EQ(op.posts.at(0).body.value("logId"), QJsonValue(""));
}

TEST_F(LivingRoomControllerEventsTest, DefinitionChoiceSetsFastModeOrTheTeachersStream)
{
    VideoUser *mate = controller->creatVideoUser(student("tav_s_8"));
    // The mute call names the classmate by this sdk id, not by the member id, so it has to be set
    // before the choice is made.
    mate->setSdkId("1400_tav_s_8_main");
    controller->creatVideoUser(QJsonObject{{"id", "tav_t_1"}, {"type", "teacher"}});
    controller->creatVideoUser(QJsonObject{{"id", "tav_t_1_screen"}, {"type", "teacher_screen"}});
    testsupport::LogCapture log;

    controller->slotVideoDefinitionChanged(Definition_Fast, true);
    EXPECT_TRUE(mate->isFastMode());
    EXPECT_EQ(bridgeCalls(log), QStringList{"MuteRemoteVideoStream 1400_tav_s_8_main true true"});

    log.clear();
    // High with false only picks the teacher's stream type 0. The classmate stays in fast mode
    // until Standard with true clears it and picks type 1.
    controller->slotVideoDefinitionChanged(Definition_High, false);
    EXPECT_EQ(bridgeCalls(log), QStringList{"SetUpRemoteLiveVideoStreamType tav_t_1 0 false"});
    EXPECT_TRUE(mate->isFastMode());

    log.clear();
    controller->slotVideoDefinitionChanged(Definition_Standard, true);
    // Just the first call is compared, so more calls may follow it. On an empty list value(0)
    // gives an empty string, which fails the check instead of reading out of range.
    EXPECT_EQ(bridgeCalls(log).value(0), "SetUpRemoteLiveVideoStreamType tav_t_1 1 false");
    EXPECT_FALSE(mate->isFastMode());
}

TEST_F(LivingRoomControllerEventsTest, GroupMediaStatesDriveTheirMember)
{
    VideoUser *mate = controller->creatVideoUser(student("tav_s_8", {{"enableVideo", false}}));
    QSignalSpy joined(controller.get(), &LivingRoomController::signalOnUserJoin);
    testsupport::LogCapture log;
    // The _group suffix leads to the same member as _main does. The calls end in true, for the
    // group engine, where the main-room tests have false.
    emit sdk()->sigGroupRemoteVideoStateChanged("1400_tav_s_8_group", 0);
    EXPECT_TRUE(mate->isEnableVideo());
    EXPECT_TRUE(mate->hasVideoStream());
    EXPECT_FALSE(mate->isPushInParentRoom());
    EXPECT_EQ(mate->getSdkId(), "1400_tav_s_8_group");
    EXPECT_EQ(bridgeCalls(log), (QStringList{"StartRemotePreview 1400_tav_s_8_group 0 true",
                                             "MuteRemoteVideoStream 1400_tav_s_8_group false true"}));
    EXPECT_EQ(joined.count(), 1);

    log.clear();
    emit sdk()->sigGroupRemoteVideoStateChanged("1400_tav_s_8_group", 1);
    EXPECT_FALSE(mate->isEnableVideo());
    EXPECT_EQ(bridgeCalls(log), (QStringList{"StopRemotePreview 1400_tav_s_8_group 0 true",
                                             "MuteRemoteVideoStream 1400_tav_s_8_group true true"}));

    QSignalSpy audio(mate, &VideoUser::signalAudioStateChanged);
    emit sdk()->sigGroupRemoteAudioStateChanged("1400_tav_s_8_group", 0);
    emit sdk()->sigGroupRemoteAudioStateChanged("1400_tav_s_9_group", 0); // not a member
    emit sdk()->sigGroupRemoteAudioStateChanged("1400_tav_s_8_group", 1);
    // Three events but two signals: the one for the unknown tav_s_9 goes nowhere.
    ASSERT_EQ(audio.count(), 2);
    // First the main room's audio permission moved from the start state (the
    // teacher's doing), then it stayed.
    EXPECT_EQ(audio.at(0), (QList<QVariant>{true, true}));
    EXPECT_EQ(audio.at(1), (QList<QVariant>{false, false}));
}

TEST_F(LivingRoomControllerEventsTest, LocalStreamStateMutesOrOpensTheLocalStudent)
{
    struct Case
    {
        const char *name;
        bool teacherRoomLive;
        bool speaking;
        CRyStreamState state;
        QStringList calls;
        QList<bool> audio; // signalAudioStateChanged: enabled, from the teacher
    };
    const auto state = [](int parentAudio, int userAudio, int parentVideo, int userVideo) {
        CRyStreamState s;
        s.parentRoomEnableAudio = parentAudio;
        s.userEnableAudio = userAudio;
        s.parentRoomEnableVideo = parentVideo;
        s.userEnableVideo = userVideo;
        return s;
    };
    // Nothing opens while the teacher's room is not live, not even with all four flags set. In a
    // live room audio opens if both flags are set, or if only the user's flag is set and the
    // student speaks; video with both flags still waits for speaking. An empty calls list means
    // the bridge is left alone, not that a mute is sent.
    const QList<Case> cases{
        {"the room opens the audio", true, false, state(1, 1, 0, 0), {"MuteLocalAudioStream false true"}, {true, true}},
        {"only the user's audio, room closed, not speaking", true, false, state(0, 1, 0, 0), {}, {}},
        {"only the user's audio, room closed, speaking",
         true,
         true,
         state(0, 1, 0, 0),
         {"MuteLocalAudioStream false true"},
         {true, false}},
        {"video only, shown by the tutor", true, false, state(0, 0, 1, 1), {}, {}},
        {"video only, speaking",
         true,
         true,
         state(0, 0, 1, 1),
         {"StartGroupPreview", "MuteLocalVideoStream false true"},
         {}},
        {"teacher room not live", false, false, state(1, 1, 1, 1), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        ASSERT_TRUE(controller->initSDK(true));
        // The live flag reaches the controller in the answer to this request, so it is asked for
        // and answered before the stream state arrives.
        controller->getLivingStatusV2();
        ASSERT_TRUE(op.answer(
            "user/live/v2/status",
            QJsonObject{{"success", true},
                        {"data", QJsonObject{{"studentLecturerRoomStatus",
                                              QJsonObject{{"teacherRoomLiveStatus", c.teacherRoomLive ? 1 : 0}}}}}}));
        VideoUser *local = controller->creatVideoUser(student("tav_s_7", {{"isLocal", true}, {"enableVideo", false}}));
        if (c.speaking)
            local->setSpeaking(true);
        // The spy starts after setSpeaking, so a signal caused by the setup is not counted.
        QSignalSpy audio(local, &VideoUser::signalAudioStateChanged);
        testsupport::LogCapture log;
        emit sdk()->sigStreamStateChanged(QVariant::fromValue(c.state), 0);
        EXPECT_EQ(bridgeCalls(log), c.calls);
        // The list is flat: each emission adds two entries, so {true, false} is one signal that
        // says enabled, but not by the teacher.
        QList<bool> shown;
        for (const auto &args : audio)
            shown << args.at(0).toBool() << args.at(1).toBool();
        EXPECT_EQ(shown, c.audio);
    }
}

TEST_F(LivingRoomControllerEventsTest, GroupPublishingFollowsTheStreamState)
{
    testsupport::LogCapture log;
    controller->setPushInGroup(false);
    EXPECT_EQ(bridgeCalls(log), QStringList{"StopPublish true"});
    log.clear();
    // Without a session every level is enabled: camera and microphone open.
    controller->setPushInGroup(true);
    EXPECT_EQ(bridgeCalls(log),
              (QStringList{"StartPublish true", "MuteLocalVideoStream false true", "MuteLocalAudioStream false true"}));
}

TEST_F(LivingRoomControllerEventsTest, AMembersServerStreamStateGoesToTheTutorOrTheTile)
{
    VideoUser *mate = controller->creatVideoUser(student("tav_s_8", {{"enableAudio", true}}));
    QSignalSpy tutorVideo(mate, &VideoUser::signalTutorVideoState);
    QSignalSpy video(mate, &VideoUser::signalVideoStateChanged);
    QSignalSpy audio(mate, &VideoUser::signalAudioStateChanged);
    // No stream state seen yet: the parent room counts as closed.
    emit sdk()->sigLiveUserStreamStateChanged(1, 1, "tav_s_8");
    EXPECT_EQ(tutorVideo.count(), 1);
    EXPECT_EQ(video.count(), 0);
    // The member started with audio on and the event carries 1 for it, yet it ends up off while
    // the parent room counts as closed.
    EXPECT_FALSE(mate->isEnableAudio());
    emit sdk()->sigLiveUserStreamStateChanged(0, 1, "tav_s_8");
    EXPECT_EQ(tutorVideo.count(), 1);
    ASSERT_EQ(video.count(), 1);
    EXPECT_FALSE(video.at(0).at(0).toBool());
    emit sdk()->sigLiveUserStreamStateChanged(0, 1, "tav_s_9"); // not a member
    // One audio signal for each of the two events of tav_s_8, none for tav_s_9.
    EXPECT_EQ(audio.count(), 2);
}

} // namespace
