// The demo teacher against a real broker, the real school server and a
// simulated room served by this test process: what it sends and when, its
// answers, its seat in the room per platform and its pace.
#include "DemoTeacherTest.h"

#include "../../sdk/rycommon/WaitFor.h"

#include <QJsonObject>

#include <map>
#include <set>
#include <thread>

using namespace demoteachertest;

namespace {

// Nothing is sent before the student enters; then every step comes at its
// turn, in the form the client reads, and the output tells each step.
TEST_F(DemoTeacherTest, PlaysTheStepsInOrderFromTheStudentsEntry)
{
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"class-on","code":1000001,"data":{}},
      {"at":150,"name":"greeting","chat":"同学们好"},
      {"at":300,"name":"vote","code":1000005,"data":{"interactLogId":"v-1","questionId":"q-1","interactType":1,"templateCode":"VOTE_TEMPLATE_3"}},
      {"at":300,"name":"red-packet","code":1000007,"data":{"interactLogId":"rp-1","roomId":880001}},
      {"at":450,"name":"class-off","code":1000002,"data":{}}])"));
    EXPECT_EQ(listener.next(600), "") << "nothing before the entry";
    ASSERT_TRUE(enter());

    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson start");
    const char *const names[] = {"class-on", "greeting", "vote", "red-packet", "class-off"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step " + std::to_string(i) + " " + names[i]);
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson end");

    std::vector<Heard> heard;
    for (int i = 0; i < 5; ++i)
        heard.push_back(takeApart(listener.next(kWait)));
    const int types[] = {1000001, 2020201, 1000005, 1000007, 1000002};
    std::set<std::string> codes;
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].type, types[i]);
        EXPECT_EQ(heard[i].envelope["user"]["id"].asString(), "tav_t_501");
        EXPECT_EQ(heard[i].envelope["user"]["role"].asInt(), 11);
        EXPECT_EQ(heard[i].envelope["target"]["roomId"].asInt(), 880001);
        codes.insert(heard[i].envelope["code"].asString());
        if (types[i] != 2020201) {
            EXPECT_EQ(classroomMessage(heard[i]).code, types[i]);
        }
    }
    EXPECT_EQ(codes.size(), heard.size()) << "every message has a code of its own";
    const ClassroomMessage vote = classroomMessage(heard[2]);
    EXPECT_EQ(vote.data.toObject().value("templateCode").toString(), "VOTE_TEMPLATE_3");
    EXPECT_EQ(vote.data.toObject().value("interactLogId").toString(), "v-1");
    EXPECT_EQ(parseJson(heard[1].body)["text"].asString(), "同学们好");
}

// The teacher on camera takes the seat the script gives the platform, at
// the step that joins, and leaves at the step that leaves; without a seat
// for the platform nobody joins.
TEST_F(DemoTeacherTest, TheTeacherOnCameraTakesThePlatformsSeat)
{
    struct Case
    {
        const char *platform;
        const char *app;
        const char *room;
        bool seated;
    };
    const Case cases[] = {{"rtc_tencent", "1400000001", "880001", true},
                          {"rtc_huawei", "hw-app", "880001", true},
                          {"svc_xylink", "xy-ent", "xy-880001", true},
                          {"rtc_agora", "1400000001", "880001", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.platform);
        events.clear();
        rtcsim::control::reset();
        ASSERT_TRUE(sim.clearRequests());
        seatStudent(c.app, c.room);
        testsupport::ChildProcess run;
        const std::string path = dir.write("lesson.json", script(R"([
          {"at":0,"name":"class-on","code":1000001,"rtc":"join"},
          {"at":1500,"name":"class-off","code":1000002,"rtc":"leave"}])"));
        ASSERT_TRUE(run.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path, c.platform), dir.file("teacher.err")));
        ASSERT_EQ(run.readLine(kWait), "demo-teacher ready");
        ASSERT_TRUE(enter());
        ASSERT_TRUE(run.waitForLine("demo-teacher step 0 class-on", kWait)) << teacherOutput() << sim.requests();
        if (c.seated) {
            EXPECT_TRUE(events.waitFor(rtcsim::EventKind::RemoteUserEnter, "tav_t_501", 0, kWait));
            EXPECT_TRUE(events.waitFor(rtcsim::EventKind::VideoAvailable, "tav_t_501", 1, kWait));
            EXPECT_TRUE(events.waitFor(rtcsim::EventKind::AudioAvailable, "tav_t_501", 1, kWait));
        }
        ASSERT_TRUE(run.waitForLine("demo-teacher lesson end", kWait));
        if (c.seated) {
            EXPECT_TRUE(events.waitFor(rtcsim::EventKind::RemoteUserLeave, "tav_t_501", 0, kWait));
        } else {
            // The leave was asked for after the join: had anyone joined, the
            // student would have heard it by now.
            EXPECT_FALSE(events.has(rtcsim::EventKind::RemoteUserEnter, "tav_t_501"));
            EXPECT_NE(teacherOutput().find("no seat in the simulated room for rtc_agora"), std::string::npos);
        }
        EXPECT_EQ(run.terminate(kWait), 0) << teacherOutput();
        student.reset();
    }
}

// The script's others on camera take their own seats (room and user) at
// the steps that name them, with their own camera and, for the assistant,
// the shared screen; a step may move one out of a room and another in; the
// leaves of the last step empty every room.
TEST_F(DemoTeacherTest, TheOthersOnCameraTakeTheirSeatsAtTheStepsThatNameThem)
{
    struct Room
    {
        const char *room;
        RoomEvents events;
        std::unique_ptr<rtcsim::Endpoint> student;
    };
    Room rooms[3] = {{"880001", {}, nullptr}, {"880013", {}, nullptr}, {"880033", {}, nullptr}};
    for (Room &r : rooms) {
        r.student = std::make_unique<rtcsim::Endpoint>(std::string("test-student-") + r.room);
        r.student->setEventSink([&r](const rtcsim::Event &e) { r.events.add(e); });
        r.student->enter("1400000001", r.room, "tav_s_30001", false, 0);
    }
    RoomEvents &lecturer = rooms[0].events;
    RoomEvents &assistantRoom = rooms[1].events;
    RoomEvents &group = rooms[2].events;
    const std::string lesson = script(R"([
      {"at":0,"name":"class-on","code":1000001,"rtc":{"join":["teacher","assistant","classmate"]}},
      {"at":800,"name":"link-mic","code":1000033,"rtc":{"leave":["classmate"],"join":["classmate-on-stage"]}},
      {"at":1600,"name":"class-off","code":1000002,"rtc":{"leave":["teacher","assistant","classmate-on-stage"]}}])",
                                      R"([
        {"name":"assistant","share":true,"video":{"width":320,"height":180,"fps":10},
         "platforms":{"rtc_tencent":{"app":"1400000001","room":"880013","user":"tav_a_601"}}},
        {"name":"classmate","platforms":{"rtc_tencent":{"app":"1400000001","room":"880033","user":"1400_tav_s_30002_group"}}},
        {"name":"classmate-on-stage","platforms":{"rtc_tencent":{"app":"1400000001","room":"880001","user":"1400_tav_s_30002_main"}}}])");
    const std::string path = dir.write("lesson.json", lesson);
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("teacher.err")));
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher ready") << teacherOutput();
    ASSERT_TRUE(enter());
    ASSERT_TRUE(teacher.waitForLine("demo-teacher step 0 class-on", kWait)) << teacherOutput();
    EXPECT_TRUE(lecturer.waitFor(rtcsim::EventKind::VideoAvailable, "tav_t_501", 1, kWait));
    EXPECT_TRUE(assistantRoom.waitFor(rtcsim::EventKind::VideoAvailable, "tav_a_601", 1, kWait));
    EXPECT_TRUE(assistantRoom.waitFor(rtcsim::EventKind::SubStreamAvailable, "tav_a_601", 1, kWait));
    EXPECT_TRUE(group.waitFor(rtcsim::EventKind::VideoAvailable, "1400_tav_s_30002_group", 1, kWait));
    ASSERT_TRUE(teacher.waitForLine("demo-teacher step 1 link-mic", kWait)) << teacherOutput();
    EXPECT_TRUE(group.waitFor(rtcsim::EventKind::RemoteUserLeave, "1400_tav_s_30002_group", 0, kWait));
    EXPECT_TRUE(lecturer.waitFor(rtcsim::EventKind::VideoAvailable, "1400_tav_s_30002_main", 1, kWait));
    ASSERT_TRUE(teacher.waitForLine("demo-teacher lesson end", kWait)) << teacherOutput();
    EXPECT_TRUE(lecturer.waitFor(rtcsim::EventKind::RemoteUserLeave, "tav_t_501", 0, kWait));
    EXPECT_TRUE(lecturer.waitFor(rtcsim::EventKind::RemoteUserLeave, "1400_tav_s_30002_main", 0, kWait));
    EXPECT_TRUE(assistantRoom.waitFor(rtcsim::EventKind::RemoteUserLeave, "tav_a_601", 0, kWait));
    // Nobody sat where the script did not seat them.
    EXPECT_FALSE(lecturer.has(rtcsim::EventKind::RemoteUserEnter, "tav_a_601"));
    EXPECT_FALSE(group.has(rtcsim::EventKind::RemoteUserEnter, "tav_t_501"));
    EXPECT_FALSE(assistantRoom.has(rtcsim::EventKind::RemoteUserEnter, "1400_tav_s_30002_group"));
    EXPECT_EQ(teacher.terminate(kWait), 0) << teacherOutput();
    for (Room &r : rooms)
        r.student.reset();
}

// A student's chat line gets the script's answer with the student's name,
// and a hand raised after the entry gets the link-mic message; the teacher
// logs neither what the student typed nor the broker's password.
TEST_F(DemoTeacherTest, AnswersChatLinesAndRaisedHands)
{
    ASSERT_TRUE(startTeacher(R"([{"at":60000,"name":"later","code":1000002}])"));
    const std::string typed = "老师我想问一个问题-typed-7731";
    // A line that claims the lecturer's role is neither passed on nor answered.
    ASSERT_TRUE(listener.publish(kUp, studentChat("not a student", "tav_s_30001_0", 11)));
    EXPECT_EQ(takeApart(listener.next(800)).type, 0);
    ASSERT_TRUE(listener.publish(kUp, studentChat(typed, "tav_s_30001_1")));
    // The line comes back unchanged on the room's topic (the sender's client
    // shows it as its own), then the answer.
    const Heard relayed = nextOfType(2020201);
    EXPECT_EQ(relayed.envelope["user"]["id"].asString(), "tav_s_30001");
    EXPECT_EQ(relayed.envelope["code"].asString(), "tav_s_30001_1");
    EXPECT_EQ(parseJson(relayed.body)["text"].asString(), typed);
    const Heard answer = nextOfType(2020201);
    EXPECT_EQ(parseJson(answer.body)["text"].asString(), "林小溪同学，老师收到！");
    EXPECT_EQ(answer.envelope["user"]["id"].asString(), "tav_t_501");
    EXPECT_EQ(answer.envelope["user"]["role"].asInt(), 11);

    // A hand raised before the entry belongs to an earlier lesson.
    Json::Value hand(Json::objectValue);
    hand["qvzStudentId"] = "30001";
    hand["studentName"] = "林小溪";
    hand["linkmicLogId"] = "lm-7";
    ASSERT_TRUE(post(std::string(kBase) + "linkmic/lecturerRaiseHand", hand));
    ASSERT_TRUE(enter());
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher lesson start");
    hand["linkmicLogId"] = "lm-8";
    ASSERT_TRUE(post(std::string(kBase) + "linkmic/lecturerRaiseHand", hand));
    const Heard linkmic = nextOfType(1000019);
    const ClassroomMessage message = classroomMessage(linkmic);
    EXPECT_EQ(message.code, 1000019);
    EXPECT_EQ(message.data.toObject().value("qvzStudentId").toString(), "30001");
    EXPECT_EQ(message.data.toObject().value("studentName").toString(), QString::fromUtf8("林小溪"));
    EXPECT_EQ(message.data.toObject().value("logId").toString(), "lm-8");
    EXPECT_EQ(takeApart(listener.next(1000)).type, 0) << "one answer for one hand";

    const std::string output = teacherOutput();
    EXPECT_NE(output.find("answered a chat line"), std::string::npos);
    EXPECT_EQ(output.find(typed), std::string::npos);
    EXPECT_EQ(output.find(broker.password()), std::string::npos);
}

// A heard text above 64 KiB is not read, and a flood of chat lines gets a
// few answers, not a flood back.
TEST_F(DemoTeacherTest, ChatIsBoundedInSizeAndRate)
{
    ASSERT_TRUE(startTeacher(R"([{"at":60000,"name":"later","code":1000002}])"));
    ASSERT_TRUE(listener.publish(kUp, studentChat(std::string(70 * 1024, 'x'), "tav_s_30001_big")));
    EXPECT_EQ(takeApart(listener.next(1000)).type, 0);

    const int lines = 12;
    for (int i = 0; i < lines; ++i)
        ASSERT_TRUE(listener.publish(kUp, studentChat("line", "tav_s_30001_" + std::to_string(i))));
    int answers = 0;
    // The gaps between answers grow with the run's slow-down.
    for (std::string heard = listener.next(kWait); !heard.empty(); heard = listener.next(testsupport::scaledMs(1000))) {
        const Heard chat = takeApart(heard);
        answers += chat.type == 2020201 && chat.envelope["user"]["id"].asString() == "tav_t_501" ? 1 : 0;
    }
    EXPECT_GE(answers, 5);
    EXPECT_LT(answers, lines);
    const std::string output = teacherOutput();
    EXPECT_NE(output.find("too large to read"), std::string::npos);
    EXPECT_NE(output.find("left unanswered"), std::string::npos);
}

// A paced teacher plays a step only once its pace file lets it through (a
// missing file or one without a number lets none), and the steps after a
// held one keep their time after it.
TEST_F(DemoTeacherTest, APacedScriptWaitsForItsPace)
{
    std::vector<std::string> args = arguments(dir.write("lesson.json", script(R"([
      {"at":0,"name":"class-on","code":1000001},
      {"at":100,"name":"greeting","chat":"同学们好"},
      {"at":400,"name":"class-off","code":1000002}])")));
    args.insert(args.end(), {"--pace-file", dir.file("lesson.pace")});
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, args, dir.file("teacher.err")));
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher ready") << teacherOutput();
    ASSERT_TRUE(enter());
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson start");
    EXPECT_EQ(teacher.readLine(1000), "") << "a step played before the pace file was there";

    dir.write("lesson.pace", "0\n");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
    dir.write("lesson.pace", "next");
    EXPECT_EQ(teacher.readLine(1000), "") << "a step played past its pace";

    const auto released = std::chrono::steady_clock::now();
    dir.write("lesson.pace", "2\n");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 1 greeting");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 2 class-off");
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(300))
        << "the step after a held one did not keep its time after it";
    EXPECT_EQ(nextOfType(1000001).type, 1000001);
    EXPECT_EQ(nextOfType(1000002).type, 1000002);
}

// A step held by its pace as it comes up plays as soon as the pace lets it
// through, long before its time: a test that lets each step through once it
// has seen the one before sets the lesson's pace alone. A step the pace let
// through before it came up keeps its time after the one before.
TEST_F(DemoTeacherTest, AHeldStepPlaysOnceLetThroughNotAtItsTime)
{
    std::vector<std::string> args = arguments(dir.write("lesson.json", script(R"([
      {"at":0,"name":"class-on","code":1000001},
      {"at":300000,"name":"greeting","chat":"同学们好"},
      {"at":300400,"name":"vote","code":1000005,"data":{"interactLogId":"v-1"}},
      {"at":600000,"name":"class-off","code":1000002}])")));
    args.insert(args.end(), {"--pace-file", dir.file("lesson.pace")});
    dir.write("lesson.pace", "0\n");
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, args, dir.file("teacher.err")));
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher ready") << teacherOutput();
    ASSERT_TRUE(enter());
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson start");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
    EXPECT_EQ(teacher.readLine(1000), "") << "a step played past its pace";

    // Let through while the vote comes up: the greeting plays at once, the
    // vote keeps its 400 ms after it.
    const auto released = std::chrono::steady_clock::now();
    dir.write("lesson.pace", "2\n");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 1 greeting");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 2 vote");
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(400))
        << "the step let through before it came up did not keep its time";
    EXPECT_EQ(teacher.readLine(1000), "") << "a step played past its pace";
    dir.write("lesson.pace", "3\n");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 3 class-off");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson end");
    for (const int type : {1000001, 2020201, 1000005, 1000002})
        EXPECT_EQ(nextOfType(type).type, type);
}

// Entering again starts the script again from its first step, in the middle
// of a lesson too; a move to another room of the lesson (an entry report
// without a new request for the lesson's parameters) does not.
TEST_F(DemoTeacherTest, ANewEntryPlaysAgainButARoomSwitchDoesNot)
{
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"class-on","code":1000001},
      {"at":60000,"name":"class-off","code":1000002}])"));
    ASSERT_TRUE(enter());
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher lesson start") << teacherOutput() << sim.requests();
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
    EXPECT_EQ(nextOfType(1000001).type, 1000001);

    ASSERT_TRUE(post(std::string(kBase) + "studentEnterRoom"));
    EXPECT_EQ(teacher.readLine(1000), "") << "a room switch is no new entry";

    ASSERT_TRUE(enter());
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson start");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
    EXPECT_EQ(nextOfType(1000001).type, 1000001);
}

// Two courses' lessons on one school server: a script of one course starts
// only when the student enters that course's lesson, also after an entry
// into the other one; a script without a course starts with every entry.
TEST_F(DemoTeacherTest, AScriptOfOneCourseStartsOnlyWithItsCoursesEntry)
{
    std::string text = script(R"([{"at":0,"name":"class-on","code":1000001}])");
    const std::string room = "\"roomId\":880001,";
    ASSERT_NE(text.find(room), std::string::npos);
    text.insert(text.find(room) + room.size(), "\"courseId\":\"9004\",");
    const std::string path = dir.write("course.json", text);
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("teacher.err")));
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher ready");

    const auto enterCourse = [this](const char *course) {
        Json::Value body(Json::objectValue);
        body["courseId"] = course;
        return post(std::string(kBase) + "init", body) && post(std::string(kBase) + "studentEnterRoom");
    };
    ASSERT_TRUE(enterCourse("9001"));
    ASSERT_TRUE(post(std::string(kBase) + "init") && post(std::string(kBase) + "studentEnterRoom"));
    EXPECT_EQ(teacher.readLine(1500), "") << "another course's entry started the lesson";
    ASSERT_TRUE(enterCourse("9004"));
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson start") << teacherOutput();
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher lesson end");
    ASSERT_TRUE(enterCourse("9001"));
    EXPECT_EQ(teacher.readLine(1500), "") << "another course's entry restarted the lesson";
}

} // namespace
