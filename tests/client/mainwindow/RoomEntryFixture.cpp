/*
 * Prepares what a room-entry test runs on and clears it away afterwards. SetUp builds on the
 * bridge session: it writes a program folder, points the configuration at it, puts the student's
 * session on the application object, then makes the network center and, last, the window that gets
 * a raw pointer to it. TearDown goes the other way, so the window is gone before the session under
 * it ends. The properties belong to the whole process, so a test that left them would pass them on
 * to the next.
 */
#include "RoomEntryFixture.h"

#include "QtTestHelpers.h"

#include <QApplication>
#include <QDir>

namespace {

// The room windows' browser engine runs its helper processes without the
// sandbox on the test machines; set before the engine starts.
const bool kBrowserFlagsSet = [] {
    // Flags already given in the environment win over these.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    return true;
}();

// TearDown clears exactly these names; a property that a road newly writes must be added here, or
// it outlives its test.
const char *const kProperties[] = {"ryId",
                                   "qvzStudentId",
                                   "studentName",
                                   "studentPhone",
                                   "institutionName",
                                   "courseId",
                                   "diyLessonId",
                                   "roomType",
                                   "groupId",
                                   "groupName",
                                   "classCode",
                                   "roomId",
                                   "parentRoomId",
                                   "userLectureId",
                                   "localCombo",
                                   "isSpecialCourse",
                                   "liveMode",
                                   "classId",
                                   "lessonId",
                                   "tutorId",
                                   "teacherId",
                                   "tutorName",
                                   "lessonName",
                                   "courseName",
                                   "className",
                                   "liveCartoonMode",
                                   "lessonStartTime",
                                   "lessonEndTime",
                                   "businessName",
                                   "appVersion",
                                   "teacherClassOn",
                                   "lectureId",
                                   "courseTypeFlag",
                                   "replayVideoStartTime",
                                   "replayVideoEndTime",
                                   "isHideTitle"};

} // namespace

void RoomEntryFixture::SetUp()
{
    BridgeSession::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it is asked for
    // here before the harness is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString program = testsupport::qstr(tmp.file("program"));
    QDir().mkpath(program);
    tmp.write("program/version.ini", "[VideoParams]\nwidth=1280\nheight=720\nbitrate=900\nframeRate=15\n");
    config.setProgramDir(program);
    config.setUserConfigDir(testsupport::qstr(tmp.file("userconfig")));
    config.init();

    qApp->setProperty("ryId", "ry-1");
    qApp->setProperty("qvzStudentId", "1");
    qApp->setProperty("studentName", QStringLiteral("小明"));
    qApp->setProperty("studentPhone", "12000000001");
    qApp->setProperty("institutionName", QStringLiteral("棠溪学校"));
    qApp->setProperty("courseId", "9001");
    qApp->setProperty("businessName", "KWO");
    qApp->setProperty("appVersion", "3.1.0");

    center = std::make_unique<SimNetworkCenter>(testsupport::qstr(harness().sim().baseUrl()));
    window = std::make_unique<MainWindow>(nullptr, center.get());
    window->show();
}

void RoomEntryFixture::TearDown()
{
    // The window is null when SetUp stopped early or the test already destroyed it.
    if (window)
        window->release();
    window.reset();
    // An invalid QVariant removes a dynamic property rather than leaving it empty.
    for (const char *name : kProperties)
        qApp->setProperty(name, QVariant());
    BridgeSession::TearDown();
}

std::string RoomEntryFixture::postRoute(const std::string &path, const std::string &json)
{
    // The reply is spliced in unquoted, so it must be JSON text itself.
    return "{\"method\":\"POST\",\"path\":\"/tav/learning/studentWin/" + path + "\",\"json\":" + json + "}";
}
