// The demo teacher under faults: oversized records and control bytes, a
// broker that goes away, its end by a signal, and the starts it refuses.
#include "DemoTeacherTest.h"

#include "../../sdk/rycommon/WaitFor.h"

#include <QJsonObject>

#include <map>
#include <set>
#include <thread>

using namespace demoteachertest;

namespace {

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

} // namespace
