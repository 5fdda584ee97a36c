// The run itself end to end: ./run.sh starts the school server, the broker,
// the demo teacher and the real client; these cases check a back end the
// product does not bind, a second run beside the first, and an interrupt in
// run.sh's terminal. The lessons played along are FirstCourseLessonTest's
// and GroupLessonTest's. Each step's picture lands in build/e2e/<platform>/.
#include "LessonEndToEnd.h"
#include "LessonObjectNames.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// No RTC SDK of that vendor is bound in the product: entering the lesson
// shows the failed start, and the client stays usable.
TEST_F(LessonEndToEnd, RtcAgoraFailedStart)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_agora"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_TRUE(clicked(names::liveLessonButton));
    QJsonObject box;
    const bool shown = waitUntil(
        [&] {
            box = m_hook.find(names::messageBoxText);
            return box.value("found").toBool() && box.value("visible").toBool();
        },
        60000);
    shot("failed-start", {});
    ASSERT_TRUE(shown) << "no message about the failed start";
    EXPECT_EQ(box.value("text").toString().toStdString(), "SDK登录失败");
    EXPECT_FALSE(requestsEndingWith("/live/getResources").isEmpty());
    ASSERT_TRUE(m_hook.key(names::messageBoxText, "Return").value("ok").toBool()) << m_hook.lastError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !visible(names::messageBoxText); }, 10000));
    shot("after-failed-start", {});
}

// A second run.sh on another demo folder, while a run is going: the second
// client cannot run in the same session; the second run says so, ends with
// an error and leaves none of its programs running, and the first run goes on.
TEST_F(LessonEndToEnd, SecondRunSaysWhyItCannotStart)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "second-run"));
    const std::string demo2 = m_output + "/demo2";
    const std::string out2 = m_output + "/run2.out";
    const std::string command = "KWO_DEMO_DIR='" + demo2 + "' KWO_AUTOMATION='" + m_output
                                + "/hook/second.sock' timeout 180 /bin/bash '" + std::string(KWO_SOURCE_DIR)
                                + "/run.sh' > '" + out2 + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string output = testsupport::readFile(out2);
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(WEXITSTATUS(status), 124) << "the second run did not end\n" << output;
    EXPECT_NE(output.find("a second client cannot run in the same session"), std::string::npos) << output;
    const testsupport::RunFolder second(demo2 + "/run");
    for (const char *program : {"school-sim", "broker", "demo-teacher", "client"})
        EXPECT_FALSE(testsupport::processRuns(second.pid(program))) << "the second run left its " << program;
    EXPECT_TRUE(m_run->running()) << "the first run ended";
    EXPECT_TRUE(visible(names::loginPhone)) << "the first client does not answer";
}

// Ctrl+C in run.sh's terminal: the client ends first, while the services
// it logs out from still run; run.sh says nothing alarming, every program
// of the run ends and the client leaves no socket behind.
TEST_F(LessonEndToEnd, InterruptEndsTheClientFirstAndLeavesNoSocket)
{
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "interrupt", true));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    m_hook.close();
    const testsupport::RunFolder &run = m_run->runFolder();
    const pid_t programs[] = {run.pid("client"), run.pid("school-sim"), run.pid("broker"), run.pid("demo-teacher")};
    EXPECT_EQ(m_run->interrupt(60000), 130) << m_run->output();
    for (const pid_t pid : programs)
        EXPECT_FALSE(testsupport::processRuns(pid)) << "pid " << pid << " still runs";
    const std::string said = testsupport::readFile(m_output + "/run.out");
    EXPECT_EQ(said.find("ended with status"), std::string::npos) << said;
    EXPECT_EQ(said.find("\x1b["), std::string::npos) << "coloured lines on the terminal:\n" << said;
    // The client logged out while the server still answered.
    const std::string clientLog = clientLogLines("received: the program ends", 5);
    EXPECT_NE(clientLog, "") << "the client did not take the interrupt as its end";
    std::vector<std::string> left;
    for (const char *folder : {"tmp", "home", "hook", "demo"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(m_output + "/" + folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_socket(ec))
                left.push_back(it->path().string());
        }
    }
    EXPECT_TRUE(left.empty()) << "sockets left: " << ::testing::PrintToString(left);
}

} // namespace
