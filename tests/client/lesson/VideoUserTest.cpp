/*
 * Drives VideoUser objects built from member JSON and checks what comes out of them: the bridge
 * calls found in the captured log, the signals recorded by spies, the values the getters return,
 * and the requests kept by a RecordingHttpOperator. The setter test is a table: makeUser brings a
 * member to a starting state, and only then are the log and the spy created, so that the set-up is
 * not counted. The group tests feed VideoUser through dynamic properties of qApp, which outlive a
 * single test, so the fixture removes them afterwards.
 */
#include "lesson/VideoUser.h"

#include "LogCapture.h"
#include "RecordingHttpOperator.h"

#include <calyx/CSDKManager.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The bridge calls a setter may make (reads of state are left out).
const QStringList kDrivenCalls{"MuteLocalAudioStream",  "MuteLocalVideoStream", "MuteRemoteAudioStream",
                               "MuteRemoteVideoStream", "StartGroupPreview",    "StopGroupPreview",
                               "StartPublish",          "StopPublish",          "StopRemotePreview"};

// Reduces the log to the driven calls in the order they were made. The line
// "CSDKManager::MuteRemoteVideoStream sdk8 true true" gives "MuteRemoteVideoStream sdk8 true
// true"; a line with another prefix is passed over.
QStringList bridgeCalls(const testsupport::LogCapture &log)
{
    QStringList calls;
    for (const QString &line : log.lines()) {
        if (!line.startsWith("CSDKManager::"))
            continue;
        // The results are compared as whole strings, so white space at the ends of the logged line
        // must not count.
        const QString call = line.mid(int(qstrlen("CSDKManager::"))).trimmed();
        // The call's name is the text up to the first space and must match an entry in full. A
        // bridge call missing from kDrivenCalls is dropped here, so a case would pass without
        // noticing it.
        if (kDrivenCalls.contains(call.section(' ', 0, 0)))
            calls << call;
    }
    return calls;
}

// Takes the first argument of each recorded emission, oldest first. An empty list means the signal
// was not emitted, which differs from a list holding false.
QList<bool> videoSignals(const QSignalSpy &spy)
{
    QList<bool> shown;
    for (const QList<QVariant> &args : spy)
        shown << args.at(0).toBool();
    return shown;
}

// The id differs between the local and the remote member, while "qvzStudentId" in "info" is the
// number 8 for both. Video, audio and online start as true, so a test that wants another start
// must overwrite the entry.
QJsonObject member(bool local)
{
    return QJsonObject{{"id", local ? "tav_s_7" : "tav_s_8"},
                       {"type", "student"},
                       {"isLocal", local},
                       {"isOnline", true},
                       {"enableVideo", true},
                       {"enableAudio", true},
                       {"groupId", "g1"},
                       {"info", QJsonObject{{"qvzStudentId", 8}}}};
}

// Starting state of a member before the call under test (set without the
// log watching).
struct State
{
    // The defaults give a silent remote member with a stream, whose video is on and watched and
    // whose fast mode is off; a case names only what differs from that.
    bool local = false;
    bool enableVideo = true;
    bool watch = true;
    bool fast = false;
    bool speaking = false;
    bool hasStream = true;
    bool pushInParent = false;
    bool special = false;
};

// One row of the setter table. Both expected lists are compared in full and in order, so an empty
// list claims that no such call or signal happened.
struct SetterCase
{
    const char *name;
    State state;
    // May hold several steps; the calls and signals of all of them are counted together.
    std::function<void(VideoUser &)> call;
    QStringList calls;
    QList<bool> shown;
};

// Builds the member in the given state. Video and the special-course flag go in through the JSON,
// the rest through setters, so the setters may already cause bridge calls and signals; a caller
// must start its log and spies after this returns.
std::unique_ptr<VideoUser> makeUser(const State &s)
{
    QJsonObject json = member(s.local);
    json["enableVideo"] = s.enableVideo;
    json["isSpecialCourseStudent"] = s.special;
    auto user = std::make_unique<VideoUser>(json);
    // The bridge calls expected for a remote member name this id.
    user->setSdkId("sdk8");
    user->setWatchVideo(s.watch);
    user->setHasVideoStream(s.hasStream);
    user->setPushInParentRoom(s.pushInParent);
    // Fast mode is set while the member speaks, because on a silent remote member it would mute
    // the video at once.
    if (s.fast) {
        user->setSpeaking(true); // fast mode while speaking only stores the flag
        user->setFastMode(true);
        // Speaking was only the way into fast mode here. For a silent fast member the speech ends
        // again, which leaves the fast flag set; with both fast and speaking asked for, the member
        // stays speaking.
        if (!s.speaking) {
            QSignalSpy ignore(user.get(), &VideoUser::signalVideoStateChanged);
            user->setSpeaking(false);
        }
    } else if (s.speaking) {
        user->setSpeaking(true);
    }
    return user;
}

class VideoUserTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Setting an invalid QVariant removes a dynamic property. The list covers the properties
        // the tests below set; one that is added there must be added here too, or its value leaks
        // into the next test.
        for (const char *name : {"groupId", "courseId", "diyLessonId", "qvzStudentId", "classId", "roomId", "handLogId",
                                 "parentRoomId", "classCode", "teacherId", "token", "userId", "deviceId"})
            qApp->setProperty(name, QVariant());
    }
};

// A fresh user for each row keeps one case from changing the next one's start.
TEST_F(VideoUserTest, SettersMakeExactBridgeCallsAndVideoSignals)
{
    const State remote;
    State remoteUnwatched;
    remoteUnwatched.watch = false;
    State remoteFast;
    remoteFast.fast = true;
    State remoteNoStream;
    remoteNoStream.hasStream = false;
    State local;
    local.local = true;
    State localFast = local;
    // Copied from local rather than from a default State, so the member stays the local one.
    localFast.fast = true;
    State localSpecial = local;
    localSpecial.special = true;
    State remoteSpeaking;
    remoteSpeaking.speaking = true;
    State remoteParent;
    remoteParent.pushInParent = true;
    State remoteVideoOff;
    remoteVideoOff.enableVideo = false;

    // In the expected Mute calls the first flag is true for mute and false for unmute. The last
    // flag is false in the cases of the parent room, the main room and link-mic, and true in the
    // others.
    const QList<SetterCase> cases{
        {"video on, unwatched and silent: stored, nothing shown",
         remoteVideoOff,
         [](VideoUser &u) {
             // The member starts watched with its video off. Watching ends first, so switching the
             // video on has nobody to show it to; neither step may emit the video signal.
             u.setWatchVideo(false);
             u.setEnableVideo(true);
         },
         {},
         {}},
        {"video on, watched", remoteVideoOff, [](VideoUser &u) { u.setEnableVideo(true); }, {}, {true}},
        {"video off", remote, [](VideoUser &u) { u.setEnableVideo(false); }, {}, {false}},
        {"video unchanged", remote, [](VideoUser &u) { u.setEnableVideo(true); }, {}, {}},
        {"local video on previews", local, [](VideoUser &u) { u.setEnableVideo(true); }, {"StartGroupPreview"}, {}},
        {"local video off stops the preview",
         local,
         [](VideoUser &u) { u.setEnableVideo(false); },
         {"StopGroupPreview"},
         {false}},
        {"room mutes a remote video",
         remote,
         [](VideoUser &u) { u.setVideoMutedByRoom(true); },
         {"MuteRemoteVideoStream sdk8 true true"},
         {false}},
        {"room unmutes a remote video",
         remote,
         [](VideoUser &u) { u.setVideoMutedByRoom(false); },
         {"MuteRemoteVideoStream sdk8 false true"},
         {true}},
        {"room unmutes without a stream: nothing",
         remoteNoStream,
         [](VideoUser &u) { u.setVideoMutedByRoom(false); },
         {},
         {}},
        {"room mutes the local video",
         local,
         [](VideoUser &u) { u.setVideoMutedByRoom(true); },
         {"MuteLocalVideoStream true true"},
         {}},
        {"fast mode on a remote member",
         remote,
         [](VideoUser &u) { u.setFastMode(true); },
         {"MuteRemoteVideoStream sdk8 true true"},
         {false}},
        {"fast mode while speaking only stores", remoteSpeaking, [](VideoUser &u) { u.setFastMode(true); }, {}, {}},
        {"remote starts speaking",
         remote,
         [](VideoUser &u) { u.setSpeaking(true); },
         {"MuteRemoteAudioStream sdk8 false true"},
         {}},
        {"remote in the parent room starts speaking",
         remoteParent,
         [](VideoUser &u) { u.setSpeaking(true); },
         {"MuteRemoteAudioStream sdk8 false false"},
         {}},
        {"remote starts speaking in fast mode",
         remoteFast,
         [](VideoUser &u) { u.setSpeaking(true); },
         {"MuteRemoteAudioStream sdk8 false true", "MuteRemoteVideoStream sdk8 false true"},
         {true}},
        {"unwatched remote starts speaking, fast mode off: no video signal",
         remoteUnwatched,
         [](VideoUser &u) { u.setSpeaking(true); },
         {"MuteRemoteAudioStream sdk8 false true"},
         {}},
        {"remote stops speaking, watched",
         remoteSpeaking,
         [](VideoUser &u) { u.setSpeaking(false); },
         {"MuteRemoteAudioStream sdk8 true true"},
         {true}},
        {"remote stops speaking, unwatched: video muted",
         [] {
             // Built in place by a lambda that is called at once, as this mix of flags is used by
             // one row only.
             State s;
             s.speaking = true;
             // This flag makes the difference to the row above: when a watched member stops
             // speaking only the audio is muted and the video signal says true; unwatched, the
             // video is muted as well and the signal says false.
             s.watch = false;
             return s;
         }(),
         [](VideoUser &u) { u.setSpeaking(false); },
         {"MuteRemoteAudioStream sdk8 true true", "MuteRemoteVideoStream sdk8 true true"},
         {false}},
        {"remote stops speaking in fast mode",
         [] {
             State s;
             s.fast = true;
             // With speaking set too, makeUser leaves the member speaking in fast mode, so the
             // call under test is the one that ends the speech.
             s.speaking = true;
             return s;
         }(),
         [](VideoUser &u) { u.setSpeaking(false); },
         {"MuteRemoteAudioStream sdk8 true true", "MuteRemoteVideoStream sdk8 true true"},
         {false}},
        {"local starts speaking in fast mode",
         localFast,
         [](VideoUser &u) { u.setSpeaking(true); },
         {"MuteLocalAudioStream false true", "MuteLocalVideoStream false true"},
         {}},
        // The stand-in SDK reports the user's and the parent room's audio on.
        {"local stops speaking with its audio on: the audio stays open",
         [] {
             State s;
             s.local = true;
             s.speaking = true;
             return s;
         }(),
         [](VideoUser &u) { u.setSpeaking(false); },
         {"MuteLocalAudioStream false true"},
         {}},
        {"local opens the video",
         local,
         [](VideoUser &u) { u.openVideo(true); },
         {"StartGroupPreview", "MuteLocalVideoStream false true"},
         {}},
        {"local closes the video",
         local,
         [](VideoUser &u) { u.openVideo(false); },
         {"StopGroupPreview", "MuteLocalVideoStream true true"},
         {}},
        {"special-course local opens in the main room",
         localSpecial,
         [](VideoUser &u) { u.openVideo(true); },
         {"MuteLocalVideoStream false false"},
         {}},
        {"remote closed",
         remote,
         [](VideoUser &u) { u.openVideo(false); },
         {"MuteRemoteVideoStream sdk8 true true"},
         {}},
        {"remote opened without a stream", remoteNoStream, [](VideoUser &u) { u.openVideo(true); }, {}, {}},
        {"local link-mic on",
         local,
         [](VideoUser &u) { u.setLectureLinkmic(true); },
         {"StartGroupPreview", "StartPublish false", "MuteLocalVideoStream false false",
          "MuteLocalAudioStream false false"},
         {}},
        {"local link-mic off",
         local,
         [](VideoUser &u) { u.setLectureLinkmic(false); },
         {"StopGroupPreview", "StopPublish false", "MuteLocalVideoStream true false",
          "MuteLocalAudioStream true false"},
         {}},
        {"remote link-mic on",
         remote,
         [](VideoUser &u) { u.setLectureLinkmic(true); },
         {"MuteRemoteAudioStream sdk8 false false"},
         {}},
        {"remote link-mic off",
         remote,
         [](VideoUser &u) { u.setLectureLinkmic(false); },
         {"StopRemotePreview sdk8 0 false"},
         {}},
        {"local mute", local, [](VideoUser &u) { u.muteAudio(true); }, {"MuteLocalAudioStream true true"}, {}},
        {"special-course local mute is in the main room",
         localSpecial,
         [](VideoUser &u) { u.muteAudio(true); },
         {"MuteLocalAudioStream true false"},
         {}},
        {"remote unmute",
         remote,
         [](VideoUser &u) { u.muteAudio(false); },
         {"MuteRemoteAudioStream sdk8 false true"},
         {}},
    };

    // The row where the local member stops speaking rests on these two values. Asserting them
    // first ends the test with a clear cause instead of a puzzling mismatch in that row.
    const CRyStreamState state = CSDKManager::GetSDKManagerInst()->GetStreamState();
    ASSERT_EQ(state.userEnableAudio, 1);
    ASSERT_EQ(state.parentRoomEnableAudio, 1);

    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto user = makeUser(c.state);
        // Spy and log start after makeUser and before the call, so they hold what this one call
        // caused.
        QSignalSpy shown(user.get(), &VideoUser::signalVideoStateChanged);
        testsupport::LogCapture log;
        c.call(*user);
        EXPECT_EQ(bridgeCalls(log), c.calls);
        EXPECT_EQ(videoSignals(shown), c.shown);
    }
}

// Ending the speech of an unwatched member mutes its video, as the table shows; here the stored
// watch flag must stay as it was.
TEST_F(VideoUserTest, UnwatchedRemoteStopsSpeakingAndStaysUnwatched)
{
    State s;
    s.speaking = true;
    s.watch = false;
    auto user = makeUser(s);
    // Created after makeUser, so the start of speech is not recorded and exactly one emission,
    // with false, remains.
    QSignalSpy speaking(user.get(), &VideoUser::signalSpeakingStateChanged);
    user->setSpeaking(false);
    EXPECT_FALSE(user->isWatchVideo());
    EXPECT_FALSE(user->isSpeaking());
    ASSERT_EQ(speaking.size(), 1);
    EXPECT_FALSE(speaking.at(0).at(0).toBool());
}

TEST_F(VideoUserTest, MemberJsonReadings)
{
    struct Case
    {
        QJsonValue type;
        int expected;
    };
    // The type is matched exactly: "teacher" gives 0 and "teacher_screen" 1, while an empty,
    // upper-case or absent type falls back to 2.
    for (const Case &c : {Case{"teacher", 0}, Case{"teacher_screen", 1}, Case{"student", 2}, Case{"", 2},
                          Case{"TEACHER", 2}, Case{QJsonValue(), 2}}) {
        QJsonObject json{{"id", "x"}};
        // The null value stands for a missing key, so the entry is left out altogether.
        if (!c.type.isNull())
            json["type"] = c.type;
        EXPECT_EQ(VideoUser(json).getType(), c.expected) << c.type.toString().toStdString();
    }

    // Absent booleans read as false, whatever the initial value.
    VideoUser bare(QJsonObject{{"id", "tav_s_3"}});
    EXPECT_FALSE(bare.isEnableVideo());
    EXPECT_FALSE(bare.getTutorAudioState());
    // Watching starts as true with no entry in the JSON, unlike the two booleans above.
    EXPECT_TRUE(bare.isWatchVideo());
    EXPECT_EQ(bare.getCombo(), 0);

    // The combo may arrive as a string or as a number; "12" must not read as 0.
    EXPECT_EQ(VideoUser(QJsonObject{{"combo", "12"}}).getCombo(), 12);
    EXPECT_EQ(VideoUser(QJsonObject{{"combo", 5}}).getCombo(), 5);

    QJsonObject full = member(false);
    full["isSpecialCourseStudent"] = true;
    full["assistantRoomLiveStatus"] = true;
    full["lectureLinkmic"] = true;
    full["combo"] = 3;
    VideoUser user(full);
    user.setSdkId("sdk8");
    EXPECT_TRUE(user.isSpecialCourseStudent());
    EXPECT_TRUE(user.getAssistantRoomLiveStatus());
    EXPECT_TRUE(user.isLectureLinkmic());
    EXPECT_EQ(user.getInfo().value("qvzStudentId").toInt(), 8);

    QSignalSpy combo(&user, &VideoUser::signalComboChanged);
    QSignalSpy video(&user, &VideoUser::signalVideoStateChanged);
    testsupport::LogCapture log;
    // Lacks the special-course and assistant-room entries that full had, so the update must turn
    // both back to false. The link-mic entry is present and false, yet the update must not take it
    // over.
    QJsonObject again = member(false);
    again["combo"] = 3;
    again["lectureLinkmic"] = false;
    user.updateUser(again);
    EXPECT_FALSE(user.isSpecialCourseStudent());
    EXPECT_FALSE(user.getAssistantRoomLiveStatus());
    EXPECT_TRUE(user.isLectureLinkmic()) << "kept by an update";
    EXPECT_EQ(user.getSdkId(), "sdk8") << "kept by an update";
    ASSERT_EQ(combo.size(), 1) << "emitted although unchanged";
    EXPECT_EQ(combo.at(0).at(0).toInt(), 3);
    // The video is enabled in both objects, so the update has no change to show and no reason to
    // call the bridge.
    EXPECT_TRUE(video.isEmpty());
    EXPECT_TRUE(bridgeCalls(log).isEmpty());
}

// The same setters act differently by member: going offline is ignored for the local member and
// stored for a remote one, and the tutor's video state is stored only for the local one.
TEST_F(VideoUserTest, StoreAndEmitSetters)
{
    VideoUser local(member(true));
    QSignalSpy localOnline(&local, &VideoUser::signalUserStateChanged);
    local.setOnline(false);
    EXPECT_TRUE(local.isOnline());
    EXPECT_TRUE(localOnline.isEmpty());
    local.setTutorVideoState(false);
    EXPECT_FALSE(local.isEnableVideo());

    VideoUser remote(member(false));
    QSignalSpy online(&remote, &VideoUser::signalUserStateChanged);
    QSignalSpy tutorVideo(&remote, &VideoUser::signalTutorVideoState);
    QSignalSpy audio(&remote, &VideoUser::signalAudioStateChanged);
    remote.setOnline(false);
    EXPECT_FALSE(remote.isOnline());
    ASSERT_EQ(online.size(), 1);
    remote.setTutorVideoState(false);
    EXPECT_TRUE(remote.isEnableVideo()) << "stored for the local member only";
    EXPECT_EQ(tutorVideo.size(), 1);
    remote.setEnableAudio(false, false);
    EXPECT_FALSE(remote.isEnableAudio());
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio.at(0), (QList<QVariant>{false, false}));
}

TEST_F(VideoUserTest, SameGroupNeedsAGroup)
{
    struct Case
    {
        const char *memberGroup;
        QVariant appGroup;
        bool same;
    };
    // Two empty groups do not count as the same group, with the property unset or empty. The last
    // case compares the text "5" with the integer 5, so the property's type must not matter.
    for (const Case &c : {Case{"", QVariant(), false}, Case{"", "", false}, Case{"g1", "g1", true},
                          Case{"g1", "g2", false}, Case{"5", 5, true}}) {
        qApp->setProperty("groupId", c.appGroup);
        VideoUser user(QJsonObject{{"groupId", c.memberGroup}});
        EXPECT_EQ(user.isSameGroup(), c.same) << c.memberGroup;
    }
}

TEST_F(VideoUserTest, GroupRequestsCarryTheLessonAndTheMember)
{
    // The log id is 4294967297, which is 2^32 + 1 and would be cut to 1 in 32 bits; the request
    // must carry its text unchanged. It is sent as "logId", and "groupId" as "groupCode".
    const QList<QPair<const char *, QVariant>> properties{
        {"courseId", "c1"},   {"diyLessonId", "d1"},       {"qvzStudentId", "7"},      {"classId", "k1"},
        {"roomId", "880001"}, {"handLogId", "4294967297"}, {"parentRoomId", "880000"}, {"classCode", "cc"},
        {"groupId", "g1"},    {"teacherId", "t1"},         {"token", "tok"},           {"userId", "u7"},
        {"deviceId", "dev"}};
    for (const auto &p : properties)
        qApp->setProperty(p.first, p.second);

    // Declared before user, so it is destroyed after it and the pointer given to user stays valid.
    RecordingHttpOperator op;
    VideoUser user(member(false));
    user.setHttpOperator(&op);

    user.onStudentHand();
    // The member's video stays enabled throughout; only watching changes between the two hands. So
    // "videoEnabled" going from 1 to 0 shows that it follows the watch flag.
    user.setWatchVideo(false);
    user.onStudentHand();
    user.onStudentLike(3);
    ASSERT_EQ(op.posts.size(), 3);

    const QJsonObject common{{"courseId", "c1"},         {"diyLessonId", "d1"}, {"qvzStudentId", "7"},
                             {"classId", "k1"},          {"roomId", "880001"},  {"logId", "4294967297"},
                             {"parentRoomId", "880000"}, {"classCode", "cc"},   {"groupCode", "g1"}};
    QJsonObject hand = common;
    hand["teacherId"] = "t1";
    hand["videoEnabled"] = 1;
    // Compares the whole object, so an extra key fails as well as a missing one.
    EXPECT_EQ(op.posts[0].body, hand);
    // The flag goes out as a JSON number, not as true or false.
    EXPECT_TRUE(op.posts[0].body.value("videoEnabled").isDouble());
    hand["videoEnabled"] = 0;
    EXPECT_EQ(op.posts[1].body, hand);
    QJsonObject like = common;
    like["count"] = 3;
    // The member's "info" holds the number 8, but the request carries it as a string; "count"
    // stays a number.
    like["speakQvzStudentId"] = "8";
    EXPECT_EQ(op.posts[2].body, like);

    // Requests are posted without a leading slash, while the replies below arrive with one.
    EXPECT_EQ(op.posts[0].path, "tav/learning/studentWin/user/live/group/raiseHand");
    EXPECT_EQ(op.posts[2].path, "tav/learning/studentWin/user/live/group/likes");
    for (const auto &post : op.posts) {
        EXPECT_TRUE(post.host.isEmpty());
        EXPECT_EQ(post.header.value("token").toString(), "tok");
        EXPECT_EQ(post.header.value("ptkwozxswinUserId").toString(), "u7");
        EXPECT_EQ(post.header.value("systemType").toString(), "windows");
    }

    // Replies: only the two group paths are logged.
    testsupport::LogCapture log;
    // Emitted by hand rather than through answer(), since a reply on a path that was never posted
    // is needed too. Of the three emissions only this first one may log slotRequestReturn: the
    // second has another path and the third is a time-out.
    emit op.sglHttpRequestFinish("/tav/learning/studentWin/user/live/group/likes", {{"code", "SUCCESS"}}, "");
    emit op.sglHttpRequestFinish("/tav/other", {{"code", "SUCCESS"}}, "");
    emit op.sglhttptimeout("/tav/learning/studentWin/user/live/group/likes");
    EXPECT_EQ(log.count("VideoUser::slotRequestReturn"), 1);
}

TEST_F(VideoUserTest, RequestsWithoutAnOperatorAreDropped)
{
    VideoUser user(member(false));
    testsupport::LogCapture log;
    user.onStudentHand();
    user.onStudentLike(1);
    EXPECT_TRUE(log.has("without an HTTP operator"));

    RecordingHttpOperator op;
    user.setHttpOperator(&op);
    // Passing null takes the operator away again, so the next like must not reach op. As op is
    // declared after user it is destroyed first, and user has let go of it by then.
    user.setHttpOperator(nullptr);
    user.onStudentLike(1);
    EXPECT_TRUE(op.posts.isEmpty());
}

} // namespace
