// The demo teacher against a real broker, the real school server and a
// simulated room served by this test process: what it sends and when, its
// answers, its seat in the room per platform, a broker that goes away, its
// end, and the scripts it refuses.
#include "lesson/ClassroomMessage.h"
#include "RoomListener.h"
#include "ChildProcess.h"

#include "MosquittoBroker.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "../../sdk/rycommon/WaitFor.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <sys/stat.h>

using testsupport::MosquittoBroker;
using testsupport::SchoolSim;
using testsupport::TempDir;

namespace {

const char *const kDown = "kwo/880001/down";
const char *const kUp = "kwo/880001/room";
const char *const kBase = "/tav/learning/studentWin/user/live/";
const int kWait = testsupport::scaledMs(10000);

// The simulated room's control socket of this process, started once.
const std::string &controlSocket()
{
    static TempDir dir;
    static const std::string path = [] {
        const std::string socket = dir.file("rtcsim.sock");
        setenv("RTCSIM_CONTROL", socket.c_str(), 1);
        rtcsim::control::reset(); // makes the world, which opens the socket
        return socket;
    }();
    return path;
}

Json::Value parseJson(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &error))
        return Json::Value();
    return value;
}

// A text heard on the room's topic, taken apart as the client takes it.
struct Heard
{
    int type = 0;
    Json::Value envelope;
    std::string body;
};

Heard takeApart(const std::string &wire)
{
    Heard heard;
    const size_t bar = wire.find('|');
    if (bar == std::string::npos)
        return heard;
    heard.type = std::atoi(wire.substr(0, bar).c_str());
    heard.envelope = parseJson(wire.substr(bar + 1));
    heard.body = heard.envelope["body"].asString();
    return heard;
}

// The classroom message of a heard text, read with the client's own parser.
ClassroomMessage classroomMessage(const Heard &heard)
{
    ClassroomMessage message;
    QString error;
    EXPECT_TRUE(ClassroomMessage::parse(QString::fromStdString(heard.body), &message, &error))
        << error.toStdString() << " in " << heard.body;
    return message;
}

std::string jsonText(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// A lesson script with the given steps and the usual lesson members (and
// these others on camera, a JSON array, when given).
std::string script(const std::string &steps, const std::string &others = std::string())
{
    return R"({"lesson":{"teacher":{"id":"tav_t_501","name":"王老师","role":11},"roomId":880001,
      "topics":{"publish":"kwo/880001/down","listen":"kwo/880001/room"}},
      "chat":{"answer":"{name}同学，老师收到！"},
      "raisedHand":{"code":1000019,"logId":"lm-script"},
      "rtc":{"video":{"width":320,"height":180,"fps":10},"share":false,"platforms":{
        "rtc_tencent":{"app":"1400000001","room":"880001","user":"tav_t_501"},
        "rtc_huawei":{"app":"hw-app","room":"880001","user":"tav_t_501"},
        "svc_xylink":{"app":"xy-ent","room":"xy-880001","user":"tav_t_501"}})"
           + (others.empty() ? std::string() : ",\"others\":" + others) + R"(},
      "steps":)"
           + steps + "}";
}

std::string readAll(const std::string &path)
{
    return testsupport::readFile(path);
}

// What the student's endpoint in the simulated room hears.
class RoomEvents
{
public:
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

    void add(const rtcsim::Event &event)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(event);
        }
        m_wake.notify_all();
    }

    bool waitFor(rtcsim::EventKind kind, const std::string &user, int a, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const rtcsim::Event &e : m_events)
                if (e.kind == kind && e.user == user && e.a == a)
                    return true;
            return false;
        });
    }

    bool has(rtcsim::EventKind kind, const std::string &user)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const rtcsim::Event &e : m_events)
            if (e.kind == kind && e.user == user)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<rtcsim::Event> m_events;
};

class DemoTeacherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(controlSocket().empty());
        rtcsim::control::reset();
        ASSERT_TRUE(broker.ok());
        ASSERT_TRUE(sim.ok());
        passwordFile = dir.write("broker.pass", broker.password() + "\n");
        chmod(passwordFile.c_str(), 0600);
        ASSERT_TRUE(listener.connect());
    }

    // The student in the simulated room of a platform's seat.
    void seatStudent(const std::string &app, const std::string &room)
    {
        student = std::make_unique<rtcsim::Endpoint>("test-student");
        student->setEventSink([this](const rtcsim::Event &e) { events.add(e); });
        student->enter(app, room, "tav_s_30001", false, 0);
    }

    std::vector<std::string> arguments(const std::string &scriptPath, const std::string &platform = "rtc_tencent")
    {
        return {"--script",
                scriptPath,
                "--sim",
                "http://127.0.0.1:" + std::to_string(sim.port()),
                "--broker",
                broker.address(),
                "--broker-user",
                broker.user(),
                "--broker-password-file",
                passwordFile,
                "--rtc-control",
                controlSocket(),
                "--platform",
                platform,
                "--log",
                dir.file("teacher.log")};
    }

    // Starts the teacher with a script of these steps; true once it is ready.
    bool startTeacher(const std::string &steps, const std::string &platform = "rtc_tencent")
    {
        const std::string path = dir.write("lesson.json", script(steps));
        return teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path, platform), dir.file("teacher.err"))
               && teacher.readLine(kWait) == "demo-teacher ready";
    }

    bool post(const std::string &path, const Json::Value &body = Json::Value(Json::objectValue))
    {
        httplib::Client client("127.0.0.1", sim.port());
        const auto result = client.Post(path.c_str(), jsonText(body), "application/json");
        return result && result->status == 200;
    }

    // The student enters the lesson: its parameters, then the entry report.
    bool enter() { return post(std::string(kBase) + "init") && post(std::string(kBase) + "studentEnterRoom"); }

    // The next heard text of this type, skipping others.
    Heard nextOfType(int type, int timeoutMs = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const Heard heard = takeApart(listener.next(200));
            if (heard.type == type)
                return heard;
        }
        return Heard();
    }

    std::string studentChat(const std::string &text, const std::string &code, int role = 12)
    {
        Json::Value envelope(Json::objectValue);
        envelope["body"] = jsonText([&] {
            Json::Value body(Json::objectValue);
            body["text"] = text;
            return body;
        }());
        envelope["code"] = code;
        envelope["user"]["id"] = "tav_s_30001";
        envelope["user"]["name"] = "林小溪";
        envelope["user"]["role"] = role;
        return "2020201|" + jsonText(envelope);
    }

    std::string teacherOutput() { return readAll(dir.file("teacher.log")) + readAll(dir.file("teacher.err")); }

    TempDir dir;
    MosquittoBroker broker;
    SchoolSim sim;
    std::string passwordFile;
    RoomListener listener{broker.address(), broker.user(), broker.password(), kDown};
    RoomEvents events;
    std::unique_ptr<rtcsim::Endpoint> student;
    testsupport::ChildProcess teacher;
};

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

// Oversized posts to the entry path: the school server keeps a bounded part
// of each, the teacher reads them without their bodies, starts the lesson
// at the student's entry and does not log every read.
TEST_F(DemoTeacherTest, OversizedRecordsDoNotHoldTheLessonBack)
{
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"class-on","code":1000001},
      {"at":60000,"name":"class-off","code":1000002}])"));
    const std::string big(5 * 1024 * 1024, 'x');
    httplib::Client client("127.0.0.1", sim.port());
    client.set_write_timeout(60, 0);
    client.set_read_timeout(60, 0);
    for (int i = 0; i < 5; ++i) {
        const auto result = client.Post((std::string(kBase) + "studentEnterRoom").c_str(), big, "text/plain");
        ASSERT_TRUE(result) << i;
    }
    ASSERT_TRUE(enter());
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher lesson start") << teacherOutput();
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");

    const Json::Value recorded = parseJson(sim.requests(std::string(kBase) + "studentEnterRoom"));
    ASSERT_GE(recorded.size(), 5u);
    EXPECT_EQ(recorded[0]["bodyBytes"].asUInt64(), big.size());
    EXPECT_TRUE(recorded[0]["bodyCut"].asBool());
    EXPECT_LE(recorded[0]["body"].asString().size(), size_t(1024 * 1024));

    // A lesson of a second: the log does not grow with every read.
    const std::string before = teacherOutput();
    EXPECT_EQ(teacher.readLine(1000), "");
    EXPECT_EQ(teacherOutput(), before);
}

// Another local user posts bodies of control bytes, each under the 64 KiB
// the teacher reads but six times that as JSON text, more than the teacher
// reads in one answer together: the teacher reads only what is new, a few
// at a time, and the lesson starts at the student's entry.
TEST_F(DemoTeacherTest, ControlBytesDoNotHoldTheLessonBack)
{
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"class-on","code":1000001},
      {"at":60000,"name":"class-off","code":1000002}])"));
    const std::string controls(64 * 1024 - 16, '\x01');
    httplib::Client client("127.0.0.1", sim.port());
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(client.Post((std::string(kBase) + "studentEnterRoom").c_str(), controls, "text/plain")) << i;
    }
    EXPECT_EQ(teacher.readLine(1000), "") << "an entry report without the lesson's parameters is no entry";
    ASSERT_TRUE(enter());
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher lesson start") << teacherOutput();
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher step 0 class-on");
}

// The broker goes away in the middle of the lesson and comes back on the
// same port: the teacher reconnects by itself, listens again and goes on
// with the script.
TEST_F(DemoTeacherTest, GoesOnWhenTheBrokerComesBack)
{
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"first","code":1000013,"data":{"logId":"p-1"}},
      {"at":5000,"name":"after-restart","code":1000014,"data":{"logId":"p-1"}}])"));
    ASSERT_TRUE(enter());
    ASSERT_EQ(nextOfType(1000013).type, 1000013);

    broker.stop();
    ASSERT_TRUE(broker.restart());
    ASSERT_TRUE(listener.connect());
    // Chat lines until one is answered (the teacher is back and listening)
    // and the step after the restart has come.
    bool answered = false;
    bool stepCame = false;
    for (int i = 0; i < 40 && !(answered && stepCame); ++i) {
        if (!answered) {
            ASSERT_TRUE(listener.publish(kUp, studentChat("hello", "tav_s_30001_r" + std::to_string(i))));
        }
        const Heard heard = takeApart(listener.next(500));
        const int type = heard.type;
        answered = answered || (type == 2020201 && heard.envelope["user"]["id"].asString() == "tav_t_501");
        stepCame = stepCame || type == 1000014;
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(stepCame);
    EXPECT_NE(teacherOutput().find("broker connection back"), std::string::npos);
}

// SIGTERM in the middle of the lesson ends the teacher at once with exit
// code 0: it leaves the simulated room, and no secret is in what it wrote.
TEST_F(DemoTeacherTest, SigtermInTheMiddleEndsCleanly)
{
    seatStudent("1400000001", "880001");
    ASSERT_TRUE(startTeacher(R"([
      {"at":0,"name":"class-on","code":1000001,"rtc":"join"},
      {"at":60000,"name":"class-off","code":1000002,"rtc":"leave"}])"));
    ASSERT_TRUE(enter());
    ASSERT_TRUE(teacher.waitForLine("demo-teacher step 0 class-on", kWait));
    ASSERT_TRUE(events.waitFor(rtcsim::EventKind::RemoteUserEnter, "tav_t_501", 0, kWait));

    EXPECT_EQ(teacher.terminate(kWait), 0);
    EXPECT_TRUE(events.waitFor(rtcsim::EventKind::RemoteUserLeave, "tav_t_501", 0, kWait));
    const std::string output = teacherOutput();
    EXPECT_NE(output.find("ending"), std::string::npos);
    EXPECT_EQ(output.find(broker.password()), std::string::npos);
}

// Asked to end while it still waits for the broker, the teacher ends at
// once with exit code 0 and never says it is ready.
TEST_F(DemoTeacherTest, EndsCleanlyWhileWaitingForTheBroker)
{
    broker.stop();
    const std::string path = dir.write("lesson.json", script(R"([{"at":0,"name":"a","code":1000001}])"));
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("teacher.err")));
    // Asked once it waits (not while it starts, before it takes the signal).
    ASSERT_TRUE(rycommontest::waitFor(
        [&] { return teacherOutput().find("cannot reach the broker yet") != std::string::npos; }, kWait))
        << teacherOutput();
    EXPECT_EQ(teacher.readLine(200), "");
    EXPECT_EQ(teacher.terminate(kWait), 0);
}

// The control path must be a socket of this user: a plain file in its
// place is not written to, and the teacher says why it stays off camera.
TEST_F(DemoTeacherTest, TheControlPathMustBeASocketOfThisUser)
{
    std::vector<std::string> args = arguments(dir.write("lesson.json", script(R"([
      {"at":0,"name":"class-on","code":1000001,"rtc":"join"}])")));
    const std::string fake = dir.write("fake.sock", "");
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--rtc-control")
            args[i + 1] = fake;
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, args, dir.file("teacher.err")));
    ASSERT_EQ(teacher.readLine(kWait), "demo-teacher ready");
    ASSERT_TRUE(enter());
    ASSERT_TRUE(teacher.waitForLine("demo-teacher step 0 class-on", kWait));
    bool told = false;
    for (int i = 0; i < 100 && !told; ++i) {
        told = teacherOutput().find("not a socket of this user") != std::string::npos;
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(told) << teacherOutput();
    EXPECT_EQ(readAll(fake), "");
    EXPECT_EQ(teacher.terminate(kWait), 0);
}

// A bad script or a missing password file ends the teacher at once with a
// clear message and exit code 2, before it reaches out to anything.
TEST_F(DemoTeacherTest, BadStartsAreRefused)
{
    struct Case
    {
        const char *name;
        std::string script;
        const char *message;
    };
    const Case cases[] = {
        {"not JSON", "{\"steps\": [", "not valid JSON"},
        {"no steps", script("[]"), "steps must be an array of 1 to 500 steps"},
        {"out of order", script(R"([{"at":500,"name":"a","code":1000001},{"at":100,"name":"b","code":1000002}])"),
         "steps[1].at comes before the step above it"},
        {"step without action", script(R"([{"at":0,"name":"idle"}])"), "steps[0] does nothing"},
        {"name with a space", script(R"([{"at":0,"name":"two words","code":1000001}])"), "steps[0].name must be"},
        {"code out of range", script(R"([{"at":0,"name":"a","code":42}])"), "steps[0].code must be a whole number"},
        {"seat with a line break",
         R"({"lesson":{"topics":{"publish":"a","listen":"b"}},"rtc":{"platforms":{"rtc_tencent":
            {"app":"1\nreset","room":"2","user":"t"}}},"steps":[{"at":0,"name":"a","code":1000001}]})",
         "rtc.rtc_tencent.app must be"},
        {"step seating a stranger", script(R"([{"at":0,"name":"a","rtc":{"join":["teacher","nobody"]}}])"),
         "steps[0].rtc.join names someone who is neither the teacher nor in rtc.others"},
        {"step with an unknown rtc action", script(R"([{"at":0,"name":"a","rtc":"wave"}])"),
         "steps[0].rtc must be \"join\", \"leave\" or an object"},
        {"other named teacher",
         R"({"lesson":{"topics":{"publish":"a","listen":"b"}},"rtc":{"others":[{"name":"teacher"}]},
            "steps":[{"at":0,"name":"a","code":1000001}]})",
         "rtc.others[0].name must be"},
        {"other named twice",
         R"({"lesson":{"topics":{"publish":"a","listen":"b"}},"rtc":{"others":[{"name":"x"},{"name":"x"}]},
            "steps":[{"at":0,"name":"a","code":1000001}]})",
         "rtc.others[1].name is given twice"},
        {"other's seat with a space",
         R"({"lesson":{"topics":{"publish":"a","listen":"b"}},"rtc":{"others":[{"name":"x","platforms":
            {"rtc_tencent":{"app":"1","room":"2 reset","user":"u"}}}]},"steps":[{"at":0,"name":"a","code":1000001}]})",
         "rtc.others[0].platforms.rtc_tencent.room must be"},
        {"wildcard topic",
         R"({"lesson":{"topics":{"publish":"kwo/#","listen":"b"}},"steps":[{"at":0,"name":"a","code":1000001}]})",
         "must be topic names without wildcards"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("bad.json", c.script);
        testsupport::ChildProcess run;
        ASSERT_TRUE(run.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("bad.err")));
        EXPECT_EQ(run.waitExit(kWait), 2);
        const std::string err = readAll(dir.file("bad.err"));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(run.readLine(100), "");
    }

    std::vector<std::string> args = arguments(
        dir.write("good.json", script(R"([{"at":0,"name":"a","code":1000001}])")));
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--broker-password-file")
            args[i + 1] = dir.file("missing.pass");
    testsupport::ChildProcess run;
    ASSERT_TRUE(run.start(KWO_DEMO_TEACHER_PROGRAM, args, dir.file("bad.err")));
    EXPECT_EQ(run.waitExit(kWait), 2);
    EXPECT_NE(readAll(dir.file("bad.err")).find("cannot open the broker password file"), std::string::npos);
}

// The shipped demo lesson: it loads, stays under two minutes with the vote
// early, holds every interaction of the demo, and seats the teacher where
// each platform's live resources put the client.
TEST_F(DemoTeacherTest, TheShippedLessonFitsTheDemo)
{
    const std::string path = std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/demo-lesson.json";
    ASSERT_TRUE(teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(path), dir.file("teacher.err")));
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher ready");
    EXPECT_EQ(teacher.terminate(kWait), 0);

    const Json::Value lesson = parseJson(readAll(path));
    const Json::Value &steps = lesson["steps"];
    ASSERT_TRUE(steps.isArray() && !steps.empty());
    EXPECT_LT(steps[steps.size() - 1]["at"].asInt(), 120000);
    std::map<int, int> firstAt;
    for (const Json::Value &step : steps)
        if (step.isMember("code") && !firstAt.count(step["code"].asInt()))
            firstAt[step["code"].asInt()] = step["at"].asInt();
    // Class on, vote (and the answer card), red packet, praise, link-mic, class off.
    for (int code : {1000001, 1000005, 1000007, 1000013, 1000017, 1000002})
        EXPECT_TRUE(firstAt.count(code)) << code;
    EXPECT_GE(firstAt[1000005], 10000);
    EXPECT_LE(firstAt[1000005], 15000);
    EXPECT_TRUE(lesson["notes"].isArray());

    // Where the client sits per platform (see tools/demo-teacher/README.md).
    const auto resource = [](const std::string &file) {
        const Json::Value routes = parseJson(readAll(std::string(KWO_SOURCE_DIR) + "/tools/school-sim/demo/" + file));
        for (const Json::Value &route : routes["routes"])
            if (route["path"].asString() == "/live/getResources")
                return route["json"]["data"]["liveSolution"]["resources"][0];
        return Json::Value();
    };
    const Json::Value &seats = lesson["rtc"]["platforms"];
    const Json::Value tencent = resource("routes/70-live-room.json");
    EXPECT_EQ(seats["rtc_tencent"]["app"].asString(), tencent["sdkAppId"].asString());
    EXPECT_EQ(seats["rtc_tencent"]["room"].asString(), std::to_string(tencent["roomId"].asInt()));
    const Json::Value huawei = resource("platforms/rtc_huawei/70-live-resources.json");
    EXPECT_EQ(seats["rtc_huawei"]["app"].asString(), huawei["sdkAppId"].asString());
    EXPECT_EQ(seats["rtc_huawei"]["room"].asString(), std::to_string(huawei["roomId"].asInt()));
    const Json::Value xylink = resource("platforms/svc_xylink/70-live-resources.json");
    EXPECT_EQ(seats["svc_xylink"]["app"].asString(), xylink["enterpriseId"].asString());
    EXPECT_EQ(seats["svc_xylink"]["room"].asString(), xylink["xyLinkRoomId"].asString());
    EXPECT_FALSE(seats.isMember("rtc_agora"));
    for (const char *platform : {"rtc_tencent", "rtc_huawei", "svc_xylink"})
        EXPECT_TRUE(seats[platform]["user"].asString().find("tav_t") != std::string::npos) << platform;
}

// The route of a method and path in a route file of the demo data (the
// first with that bodyHas/query member when one is named).
Json::Value demoRoute(const std::string &file, const std::string &path, const char *scope = nullptr,
                      const std::string &value = std::string())
{
    const Json::Value routes = parseJson(readAll(std::string(KWO_SOURCE_DIR) + "/tools/school-sim/" + file));
    for (const Json::Value &route : routes["routes"]) {
        if (route["path"].asString() != path)
            continue;
        if (!scope)
            return route;
        const Json::Value &values = route[scope];
        if (values.isObject() && values[values.isMember("courseId") ? "courseId" : "roomId"].asString() == value)
            return route;
    }
    return Json::Value();
}

// The group-class lesson: it loads and plays from its own course's entry;
// together with the demo lesson it sends every classroom code the window
// acts on (the bridge also registers 1000100, which the window leaves
// alone); its course is on the student's list in the cartoon layout with a
// group lesson's parameters, and its teacher sits in the room that the
// lesson's live resources give.
TEST_F(DemoTeacherTest, TheShippedGroupLessonFitsItsCourse)
{
    const std::string lessons = std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/";
    ASSERT_TRUE(
        teacher.start(KWO_DEMO_TEACHER_PROGRAM, arguments(lessons + "group-lesson.json"), dir.file("teacher.err")));
    EXPECT_EQ(teacher.readLine(kWait), "demo-teacher ready") << readAll(dir.file("teacher.err"));
    EXPECT_EQ(teacher.terminate(kWait), 0);

    const Json::Value demo = parseJson(readAll(lessons + "demo-lesson.json"));
    const Json::Value group = parseJson(readAll(lessons + "group-lesson.json"));
    std::set<int> sent;
    for (const Json::Value *lesson : {&demo, &group}) {
        for (const Json::Value &step : (*lesson)["steps"])
            if (step.isMember("code"))
                sent.insert(step["code"].asInt());
        sent.insert((*lesson)["raisedHand"]["code"].asInt());
    }
    const std::set<int> windowCodes{1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009,
                                    1000010, 1000011, 1000012, 1000013, 1000014, 1000015, 1000016, 1000017, 1000018,
                                    1000019, 1000020, 1000021, 1000029, 1000030, 1000031, 1000032, 1000033, 1000034,
                                    1000035, 1000037, 1000038, 1000039, 1000101, 1000102, 1000103, 1000104, 1000105,
                                    1000106, 1050001, 1050002, 1050003, 1050005, 1050008, 1050009};
    ASSERT_EQ(windowCodes.size(), 43u);
    EXPECT_EQ(sent, windowCodes);

    // Each lesson on its own course and topics.
    const std::string course = group["lesson"]["courseId"].asString();
    EXPECT_EQ(demo["lesson"]["courseId"].asString(), "9001");
    EXPECT_NE(course, demo["lesson"]["courseId"].asString());
    EXPECT_NE(group["lesson"]["topics"]["publish"].asString(), demo["lesson"]["topics"]["publish"].asString());

    const std::string base = "/tav/learning/studentWin/";
    const std::string routes = "demo/lessons/group/73-group-lesson.json";
    bool listed = false;
    const Json::Value list = demoRoute(routes, base + "user/course/v2/all");
    for (const Json::Value &card : list["json"]["data"]["userCourseList"])
        if (std::to_string(card["courseId"].asInt()) == course) {
            listed = true;
            EXPECT_EQ(card["nextLesson"]["lessonLiveStatus"].asInt(), 2) << "the lesson is not running";
            EXPECT_EQ(card["nextLesson"]["liveCartoonMode"].asInt(), 1);
        }
    EXPECT_TRUE(listed) << "the group course is not on the student's list";
    const Json::Value init = demoRoute(routes, base + "user/live/init", "bodyHas", course)["json"]["data"];
    EXPECT_EQ(init["courseLessonDto"]["liveMode"].asInt(), 306);
    EXPECT_EQ(init["courseLessonDto"]["liveCartoonMode"].asInt(), 1);
    const int room = group["lesson"]["roomId"].asInt();
    EXPECT_EQ(init["teacherLiveRoomSignDto"]["roomId"].asInt(), room);
    const Json::Value live = demoRoute(routes, "/live/getResources", "query",
                                       std::to_string(room))["json"]["data"]["liveSolution"]["resources"][0];
    const Json::Value &seat = group["rtc"]["platforms"]["rtc_tencent"];
    EXPECT_EQ(seat["app"].asString(), live["sdkAppId"].asString());
    EXPECT_EQ(seat["room"].asString(), std::to_string(live["roomId"].asInt()));
    EXPECT_NE(seat["user"].asString().find("tav_t"), std::string::npos);
    // The client logs into the assistant's room; the lecturer's room is its
    // parent, through which the client joins the lecturer's room. The
    // group's own room comes with the group's resources.
    const std::string assistantRoom = std::to_string(init["assistantLiveRoomSignDto"]["roomId"].asInt());
    const Json::Value info = demoRoute(routes, "/room/getRoomInfo", "query", assistantRoom)["json"]["data"];
    EXPECT_EQ(info["room"]["parentRoomId"].asInt(), room);
    EXPECT_EQ(info["parentRoom"]["id"].asInt(), room);
    EXPECT_EQ(info["parentRoom"]["enableVideo"].asInt(), 1);
    const std::string groupRoom = std::to_string(
        demoRoute(routes, "/live/getGroupResources")["json"]["data"]["live"]["roomId"].asInt());
    std::set<std::string> classmates;
    const Json::Value members = demoRoute(routes, base + "user/live/group/getGroupStudent")["json"]["data"];
    for (const Json::Value &member : members["resultList"])
        if (member["qvzStudentId"].asString() != "30001")
            classmates.insert("tav_s_" + member["qvzStudentId"].asString());
    EXPECT_EQ(classmates.size(), 2u);
    // The others on camera: the assistant (camera and screen) in the
    // assistant's room, the classmates of the student's group in the
    // group's room or the lecturer's, under live uids that the SDK reads as
    // theirs (the user id between the first and the last "_"); each joins
    // at a step and leaves at a later one.
    std::set<std::string> seen;
    for (const Json::Value &other : group["rtc"]["others"]) {
        const std::string name = other["name"].asString();
        SCOPED_TRACE(name);
        const Json::Value &place = other["platforms"]["rtc_tencent"];
        EXPECT_EQ(place["app"].asString(), live["sdkAppId"].asString());
        const std::string user = place["user"].asString();
        if (user.find("tav_a_") == 0) {
            EXPECT_EQ(place["room"].asString(), assistantRoom);
            EXPECT_TRUE(other["share"].asBool()) << "the assistant's room shows the shared screen";
        } else {
            EXPECT_TRUE(place["room"].asString() == groupRoom || place["room"].asString() == std::to_string(room))
                << place["room"].asString();
            const size_t first = user.find('_');
            const size_t last = user.rfind('_');
            ASSERT_TRUE(first != std::string::npos && last > first) << user;
            EXPECT_TRUE(classmates.count(user.substr(first + 1, last - first - 1))) << user;
            seen.insert(user.substr(first + 1, last - first - 1));
        }
        int joinedAt = -1;
        int leftAt = -1;
        for (const Json::Value &step : group["steps"]) {
            if (!step["rtc"].isObject())
                continue;
            for (const Json::Value &who : step["rtc"]["join"])
                if (who.asString() == name && joinedAt < 0)
                    joinedAt = step["at"].asInt();
            for (const Json::Value &who : step["rtc"]["leave"])
                if (who.asString() == name)
                    leftAt = step["at"].asInt();
        }
        EXPECT_GE(joinedAt, 0) << "never on camera";
        EXPECT_GT(leftAt, joinedAt) << "never off camera again";
    }
    EXPECT_EQ(seen, classmates) << "a classmate of the group is never on camera";
}

} // namespace
