#pragma once

// The demo teacher program started by each test against a real broker, the
// school server and the simulated room of this test process, with the
// student's member of the room and its endpoint in the simulated room.

#include "HeardText.h"
#include "RoomEvents.h"
#include "RoomListener.h"
#include "ChildProcess.h"

#include "MosquittoBroker.h"
#include "SchoolSim.h"
#include "TempDir.h"
#include "WaitScale.h"

#include "rtcsim/RtcSimControl.h"
#include "rtcsim/RtcSimEndpoint.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace demoteachertest {

using testsupport::MosquittoBroker;
using testsupport::SchoolSim;
using testsupport::TempDir;

inline const char *const kDown = "kwo/880001/down";
inline const char *const kUp = "kwo/880001/room";
inline const char *const kBase = "/tav/learning/studentWin/user/live/";
inline const int kWait = testsupport::scaledMs(10000);

// The simulated room's control socket of this process, started once.
inline const std::string &controlSocket()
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

// A lesson script with the given steps and the usual lesson members (and
// these others on camera, a JSON array, when given).
inline std::string script(const std::string &steps, const std::string &others = std::string())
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

inline std::string readAll(const std::string &path)
{
    return testsupport::readFile(path);
}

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

} // namespace demoteachertest
