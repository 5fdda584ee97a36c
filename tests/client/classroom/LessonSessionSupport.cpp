/*
 * Prepares a live lesson for tests that run against a simulated server. The string builders
 * produce routes and answers as JSON, and the fixture writes the client's configuration, sets the
 * student's properties and registers the room's members. The ids have to agree across the
 * builders: room 880001 and user tav_s_1 of the login parameters appear again in the member list.
 * A test adds its lesson's routes first and then calls openLesson, which waits for each signal
 * before it takes the next step.
 */
#include "LessonSessionSupport.h"

#include "LivingRoomController.h"
#include "VideoUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QString>

namespace lessonsession {

// init comes last, when the ini file exists and both folders are set.
void configureClient(testsupport::TempDir &tmp, KWOApplicationConfig &config)
{
    const QString program = QString::fromStdString(tmp.file("program"));
    QDir().mkpath(program);
    tmp.write("program/version.ini", "[VideoParams]\nwidth=1280\nheight=720\nbitrate=900\nframeRate=15\n");
    config.setProgramDir(program);
    config.setUserConfigDir(QString::fromStdString(tmp.file("userconfig")));
    config.init();
}

// json is inserted as it is, so it must be a complete JSON value. A delay of 0 or less leaves the
// field out.
std::string postRoute(const std::string &path, const std::string &json, int delayMs)
{
    return "{\"method\":\"POST\",\"path\":\"/tav/learning/studentWin/" + path + "\",\"json\":" + json +
           (delayMs > 0 ? ",\"delayMs\":" + std::to_string(delayMs) : std::string()) + "}";
}

std::string lessonParams(int liveMode)
{
    return R"({"code":"SUCCESS","data":{)"
           R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":770001,"sign":"teacher-signature",)"
           R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-teacher"},)"
           R"("assistantLiveRoomSignDto":{"appId":1001,"role":2,"roomId":"880001","sign":"room-signature",)"
           R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-login","expire":1765652400,)"
           R"("groupId":"class-9","subGroupId":"sg-1"},)"
           R"("courseLessonDto":{"classId":31,"lessonId":41,"liveMode":)" +
           std::to_string(liveMode) +
           R"(,"courseType":1,)"
           R"("learningClassDto":{"teacherId":501,"assistantId":601,"teacherName":"王老师","name":"一班"}},)"
           R"("liveRoomUserInfo":{"userName":"小明"}}})";
}

// total and pages match the two listed users; a further member needs total raised as well.
std::string roomStudentsRoute()
{
    return calyxtest::okRoute(
        "/room/getUserInfo",
        R"({"pageNo":1,"pageSize":50,"pages":1,"total":2,"users":[)"
        R"({"roomId":880001,"userId":"tav_s_1","userName":"小明","role":12,"status":1,"groupId":"g-1",)"
        R"("subGroupId":"sg-1","enableAudio":1,"enableVideo":0},)"
        R"({"roomId":880001,"userId":"tav_s_2","userName":"小舟","role":12,"status":1,"groupId":"g-1",)"
        R"("subGroupId":"sg-1","enableAudio":1,"enableVideo":1}]})");
}

std::string liveStatus(int comboCount)
{
    // The four braces at the end close interactStatus, studentLecturerRoomStatus, data and the
    // whole answer.
    return R"({"success":true,"data":{"switchStream":1,"studentLecturerRoomStatus":)"
           R"({"teacherRoomLiveStatus":1,"interactStatus":{"comboCount":)" +
           std::to_string(comboCount) + "}}}}";
}

void LessonSession::SetUp()
{
    BridgeSession::SetUp();
    // A fatal failure or a skip in the base only returns from the base's own SetUp, so it has to
    // be checked here before the harness is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Video values and signalling codes as the client's start-up sets them.
    configureClient(tmp, config);
    qApp->setProperty("ryId", "ry-1");
    qApp->setProperty("qvzStudentId", "1");
    qApp->setProperty("courseId", "9001");
    ASSERT_TRUE(harness().sim().addRoute(roomStudentsRoute()));
}

bool LessonSession::openLesson(LivingRoomController *controller)
{
    // Both spies exist before the request goes out, so a signal that comes early is counted too.
    QSignalSpy before(controller, &LivingRoomController::signalBeforeSDKLogin);
    QSignalSpy opened(controller, &LivingRoomController::signalLivingInitResult);
    if (!controller->requestLivingParams(QJsonObject{{"courseId", 9001}})) return false;
    if (!waitCount(before, 1)) return false;
    // The login must wait for signalBeforeSDKLogin, which tells that the parameters are in.
    controller->SDKLogin();
    if (!waitCount(opened, 1, 30000)) return false;
    // The signal also reports a lesson that did not open; its first argument decides.
    return opened.at(0).at(0).toBool();
}

} // namespace lessonsession
