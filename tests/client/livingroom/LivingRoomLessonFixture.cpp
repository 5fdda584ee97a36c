/*
 * Builds the classroom window and its live lesson controller for a test, and scripts the school
 * server's replies to them. The lesson's identity lives in application-wide properties, which
 * outlast a window and so are cleared after each test. A test calls setUpRoom first, since the
 * operator kept there goes into each controller made later; takeLesson then registers the replies
 * before it sends the request that needs them.
 */
#include "LivingRoomLessonFixture.h"

#include "QtTestHelpers.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStringList>

namespace {

// What the window, its controller and the tests write.
const char *const kLessonProperties[] = {
    "ryId",           "qvzStudentId",    "userId",           "studentName",   "studentShowName",
    "courseId",       "diyLessonId",     "roomType",         "groupId",       "groupName",
    "groupInfo",      "classCode",       "roomId",           "parentRoomId",  "userLectureId",
    "localCombo",     "isSpecialCourse", "liveMode",         "teacherRoomId", "assistantRoomId",
    "classId",        "lessonId",        "tutorId",          "teacherId",     "lectureId",
    "courseTypeFlag", "lectureType",     "lecturePackageId", "lessonName",    "teacherClassOn",
    "isHideTitle",    "chatEditFocusIn", "lessonGoldNum",    "linkmicLogId",  "linkmicStudentId",
    "handLogId",      "praiseLogId",     "exerciseInfo",     "exciseLogId",   "InteractiveLogId",
    "InteractiveEnd", "networkStatus",   "teacherName",      "tutorName",     "className",
    "exerciseHost",   "scaleFactor",     "signCloseTime",    "lessonEndTime", "packetInteractLogId",
    "packetRoomId",   "questionId",      "interactType"};

} // namespace

void LivingRoomLessonFixture::setUpRoom(IKWOHttpOperator *http)
{
    qApp->setProperty("ryId", "ry-7");
    qApp->setProperty("qvzStudentId", "7");
    qApp->setProperty("userId", "u-7");
    qApp->setProperty("courseId", "9001");
    // Kept before makeWindow, which hands it to the new controller.
    m_http = http;
    makeWindow();
}

void LivingRoomLessonFixture::TearDown()
{
    window.reset();
    controller.reset();
    // An invalid QVariant removes a dynamic property, so the next test starts without this one's
    // values.
    for (const char *name : kLessonProperties)
        qApp->setProperty(name, QVariant());
}

void LivingRoomLessonFixture::makeWindow()
{
    // The window holds a plain pointer to the controller, so it goes before the assignment below
    // destroys the old one.
    window.reset();
    controller = std::make_unique<LivingRoomController>();
    controller->setHttpOperator(m_http);
    window = std::make_unique<LivingRoom>(nullptr);
    window->setController(controller.get());
}

// The path is relative: "user/live/init" is routed as "/tav/learning/studentWin/user/live/init". A
// delay of zero or less is left out of the route.
std::string LivingRoomLessonFixture::postRoute(const QString &path, const QJsonObject &json, int delayMs)
{
    QJsonObject route{{"method", "POST"}, {"path", QStringLiteral("/tav/learning/studentWin/") + path}, {"json", json}};
    if (delayMs > 0)
        route.insert("delayMs", delayMs);
    return QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString();
}

// Stops at the first route the server refuses; those added before it stay.
bool LivingRoomLessonFixture::answerWithSuccess(testsupport::SchoolSim &sim, const QStringList &paths)
{
    const QJsonObject ok{{"success", true}, {"code", "SUCCESS"}, {"data", QJsonObject()}};
    for (const QString &path : paths) {
        if (!sim.addRoute(postRoute(path, ok)))
            return false;
    }
    return true;
}

bool LivingRoomLessonFixture::takeLesson(testsupport::SchoolSim &sim, const QJsonObject &params,
                                         const QJsonObject &status, bool recorded)
{
    if (!sim.addRoute(postRoute(recorded ? "user/live/lecture" : "user/live/init", params)))
        return false;
    if (!sim.addRoute(postRoute("user/live/v2/status", status)))
        return false;
    QJsonObject request{{"courseId", 9001}};
    if (recorded)
        request.insert("learningLetureDto", QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 11}});
    // Spying starts before the request, as the signal may come during the call; the count is
    // checked first because waiting would miss it.
    QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
    if (!controller->requestLivingParams(request))
        return false;
    return before.count() > 0 || testsupport::waitForSignal(before, 10000);
}
