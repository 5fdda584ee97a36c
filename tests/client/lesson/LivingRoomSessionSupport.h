/*
 * Opens a live lesson against canned server answers and then reads back what was asked of the
 * server and the bridge. ControllerSession prepares settings, application properties, server
 * routes, the HTTP operator and the controller in that order, and takes the controller down first.
 * A lesson opens in two steps, parameters and then login, and startLesson waits for a signal after
 * each. Lesson state also lies in application properties, which are global to the process and
 * therefore cleared after each test.
 */
#pragma once

// The live lesson controller against the SDK bridge, our own SDK, the
// simulated TRTC room and the local school server: the fixture that opens a
// lesson of the harness's room, and small readings of what the bridge and
// the server were asked.

#include "lesson/LivingRoomController.h"

#include "BridgeSessionSupport.h"
#include "HostedHttpOperator.h"
#include "LogCapture.h"
#include "QtTestHelpers.h"
#include "TempDir.h"

#include "shell/KWOApplicationConfig.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <string>

namespace livingsession {

using testsupport::SdkHarness;

// Cleared after each test. The fixture itself sets only ryId, qvzStudentId and courseId; the
// others are listed so that values set under these names during a lesson do not reach the next
// test. A property newly set by lesson code belongs here too.
inline const char *const kProperties[] = {"ryId",
                                          "qvzStudentId",
                                          "studentName",
                                          "courseId",
                                          "diyLessonId",
                                          "roomType",
                                          "groupId",
                                          "classCode",
                                          "roomId",
                                          "parentRoomId",
                                          "userLectureId",
                                          "localCombo",
                                          "isSpecialCourse",
                                          "liveMode",
                                          "teacherRoomId",
                                          "assistantRoomId",
                                          "classId",
                                          "lessonId",
                                          "tutorId",
                                          "teacherId",
                                          "studentShowName",
                                          "lectureId",
                                          "courseTypeFlag",
                                          "lecturePackageId",
                                          "lectureType",
                                          "tutorName",
                                          "teacherName",
                                          "className",
                                          "lessonGoldNum",
                                          "linkmicLogId",
                                          "handLogId",
                                          "cloudHost",
                                          "userId",
                                          "lessonStartTime",
                                          "lessonEndTime"};

// The bridge calls that change the room (reads of state left out).
inline QStringList bridgeCalls(const testsupport::LogCapture &log, const QStringList &names)
{
    // Calls stay in log order and repeats are kept, so a test can check both sequence and number.
    QStringList calls;
    for (const QString &line : log.lines()) {
        const int at = line.indexOf("CSDKManager::");
        if (at < 0)
            continue;
        // Cuts off everything up to and including the marker, so a line ending in
        // "CSDKManager::name 5" leaves "name 5".
        const QString call = line.mid(at + int(qstrlen("CSDKManager::"))).trimmed();
        // Only the first word is matched. Pass bare method names, and expect the arguments in the
        // returned text.
        if (names.contains(call.section(' ', 0, 0)))
            calls << call;
    }
    return calls;
}

// Builds a route by joining text and escapes nothing, so json must already be valid JSON and path
// must have no leading slash. A delay of 0 or less is left out. For example, path "a/b", json "{}"
// and delay 50 give
// {"method":"POST","path":"/tav/learning/studentWin/a/b","json":{},"delayMs":50}.
inline std::string postRoute(const std::string &path, const std::string &json, int delayMs = 0)
{
    return "{\"method\":\"POST\",\"path\":\"/tav/learning/studentWin/" + path + "\",\"json\":" + json
           + (delayMs > 0 ? ",\"delayMs\":" + std::to_string(delayMs) : std::string()) + "}";
}

// The lesson parameters of the harness's room: the student logs in with the
// assistant room's sign (its room id as text, no user group).
inline const std::string kLessonParams =
    R"({"code":"SUCCESS","data":{)"
    R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":770001,"sign":"teacher-signature",)"
    R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-teacher"},)"
    R"("assistantLiveRoomSignDto":{"appId":1001,"role":2,"roomId":"880001","sign":"room-signature",)"
    R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-login","expire":1765652400,)"
    R"("groupId":"class-9","subGroupId":"sg-1"},)"
    R"("courseLessonDto":{"classId":31,"lessonId":41,"liveMode":302,"courseType":1,)"
    R"("learningClassDto":{"teacherId":501,"assistantId":601,"teacherName":"王老师","name":"一班"}},)"
    R"("liveRoomUserInfo":{"userName":"小明"}}})";

inline const std::string kLiveStatus = R"({"success":true,"data":{"switchStream":1,"studentLecturerRoomStatus":)"
                                       R"({"teacherRoomLiveStatus":1,"interactStatus":{"comboCount":3}}}})";

// Base for tests that drive a real LivingRoomController. SetUp can return early and leave http and
// controller null, so a derived SetUp has to check for a skip or a fatal failure before it uses
// them.
class ControllerSession : public calyxtest::BridgeSession
{
protected:
    void SetUp() override
    {
        BridgeSession::SetUp();
        // A skip or a fatal failure in the base only ends the base's own function. Without this
        // check the set-up would carry on as if it had succeeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Video values and signalling codes as the client's start-up sets them.
        const QString program = QString::fromStdString(tmp.file("program"));
        QDir().mkpath(program);
        tmp.write("program/version.ini", "[VideoParams]\nwidth=1280\nheight=720\nbitrate=900\nframeRate=15\n");
        config.setProgramDir(program);
        config.setUserConfigDir(QString::fromStdString(tmp.file("userconfig")));
        // Comes after both directories are set and version.ini is written, so that the settings
        // are in place when it runs.
        config.init();

        qApp->setProperty("ryId", "ry-1");
        qApp->setProperty("qvzStudentId", "1");
        // The same course that openLesson asks for.
        qApp->setProperty("courseId", "9001");
        SdkHarness &h = harness();
        // The room's students (the teacher comes through the RTC room).
        ASSERT_TRUE(h.sim().addRoute(calyxtest::okRoute(
            "/room/getUserInfo",
            R"({"pageNo":1,"pageSize":50,"pages":1,"total":2,"users":[)"
            R"({"roomId":880001,"userId":"tav_s_1","userName":"小明","role":12,"status":1,"groupId":"g-1",)"
            R"("subGroupId":"sg-1","enableAudio":1,"enableVideo":0},)"
            R"({"roomId":880001,"userId":"tav_s_2","userName":"小舟","role":12,"status":1,"groupId":"g-1",)"
            R"("subGroupId":"sg-1","enableAudio":1,"enableVideo":1}]})")));
        // Each route is asserted, because a route that was not added would otherwise show only
        // later, as a wait in startLesson that runs out.
        ASSERT_TRUE(h.sim().addRoute(postRoute("user/live/init", kLessonParams)));
        ASSERT_TRUE(h.sim().addRoute(postRoute("user/live/v2/status", kLiveStatus)));
        ASSERT_TRUE(h.sim().addRoute(postRoute("user/live/studentEnterRoom", R"({"success":true,"code":"SUCCESS"})")));

        // The requests name only paths, so the simulator's base URL is supplied here. The
        // controller is given a raw pointer to this operator, which must therefore outlive it.
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(h.sim().baseUrl()));
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(http.get());
    }

    void TearDown() override
    {
        // Goes first, while the operator, the properties and the bridge session still exist for
        // its destructor. After an early return from SetUp it is null and this does nothing.
        controller.reset();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
        // Runs last, because the harness comes from the base and may be in use until the
        // controller is gone.
        BridgeSession::TearDown();
    }

    // Takes the path as postRoute does, without the common prefix or a leading slash.
    QJsonArray serverRequests(const std::string &path)
    {
        return testsupport::jsonArray(harness().sim().requests("/tav/learning/studentWin/" + path));
    }

    // The JSON bodies that the school server received on the path, in order.
    QList<QJsonObject> serverBodies(const std::string &path)
    {
        // A recorded request holds its body as text, so the body is parsed separately from the
        // list around it.
        QList<QJsonObject> bodies;
        for (const QJsonValue &request : serverRequests(path))
            bodies << testsupport::jsonObject(request.toObject().value("body").toString().toStdString());
        return bodies;
    }

    // Parameters, live status and login; true when the lesson opened.
    bool openLesson() { return startLesson(QJsonObject{{"courseId", 9001}}).value_or(false); }

    // The same for any lesson JSON: the lesson's first init result, none
    // when it did not come.
    std::optional<bool> startLesson(const QJsonObject &lesson)
    {
        // Both spies are connected before the request is made, since a QSignalSpy does not see
        // signals sent earlier.
        QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
        QSignalSpy opened(controller.get(), &LivingRoomController::signalLivingInitResult);
        if (!controller->requestLivingParams(lesson))
            return std::nullopt;
        // No result is kept apart from a failed one: a refused request or a wait that runs out
        // gives nullopt, a lesson that answered with failure gives false. openLesson turns both
        // into false.
        if (!waitCount(before, 1))
            return std::nullopt;
        // Called only after signalBeforeSDKLogin has come, which follows the request for the
        // parameters.
        controller->SDKLogin();
        if (!waitCount(opened, 1, 30000))
            return std::nullopt;
        // Takes the first argument of the first signal, so later init results do not change the
        // answer.
        return opened.at(0).at(0).toBool();
    }

    // Members are destroyed in reverse order, so the controller would go before the operator it
    // points to even without the reset in TearDown. Keep http declared above controller.
    testsupport::TempDir tmp;
    KWOApplicationConfig config;
    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<LivingRoomController> controller;
};

} // namespace livingsession
