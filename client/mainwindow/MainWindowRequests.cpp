// The main window's school API requests and the dispatch of their replies,
// the device information upload and the intake of course lists and lesson
// notices.
#include "mainwindow/MainWindow.h"

#include "mainwindow/CoverWidget.h"
#include "common/AppPropertyKeys.h"
#include "common/JsonText.h"
#include "common/WholeNumber.h"
#include "lesson/ClassroomValues.h"
#include "services/KWOPreloadManager.h"

#include "home/AllCourseWidget.h"
#include "home/CourseCardItem.h"
#include "course/LessonWidget.h"
#include "course/StudentSelectListWidget.h"
#include "home/TitleWidget.h"
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWOResOperator.h>

#include <QTimer>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QStackedWidget>

#include <limits>
#include <optional>

namespace {
// Pictures of teachers and assistants fetched for one course list at most;
// a person who teaches several courses is fetched once.
constexpr int kMaxAvatarDownloadsPerList = 200;

QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// The ids keep the order of the array: items with the ids "5" and "7" give "5,7", and an empty
// array gives an empty string. An item that is not an object is read as an empty one and still
// takes its place in the list.
QString joinedIds(const QJsonArray &items)
{
    QStringList ids;
    for (const QJsonValue &item : items)
        ids << kwo::JsonText::of(item.toObject(), "id");
    return ids.join(QLatin1Char(','));
}

// QStringList::value(0) gives an empty string when no path is registered under the prefix, where
// indexing the list would be out of range. Only the first registered path is used, however many
// there are.
QString firstSearchPath(const char *prefix)
{
    return QDir::searchPaths(QLatin1String(prefix)).value(0);
}

// The answer's "data" when it is an object holding each of the keys; null
// when it is of another shape (an array, a number, missing) or lacks one:
// such an answer tells nothing and is a failure, not an empty result.
std::optional<QJsonObject> usableData(const QJsonObject &reply, std::initializer_list<const char *> keys)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    // A missing "data", a null, an array or a plain value all end here, so callers can tell "no
    // usable answer" from "an object with nothing in it".
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject object = data.toObject();
    // Only the presence of a key is tested, not its value: an object with "courseId": null passes
    // for that key. With an empty key list, as takeCourseList passes, any object is usable.
    for (const char *key : keys)
        if (!object.contains(QLatin1String(key)))
            return std::nullopt;
    return object;
}
} // namespace

// One course list request runs at a time. A call made while m_requestIdle is false is dropped, not
// queued; a caller that must have the list later sets m_courseListAfterRequest, and
// courseRequestEnded then calls this again. The cover put up here is taken down by takeCourseList.
void MainWindow::getAllCourseData()
{
    if (!m_requestIdle)
        return;
    m_requestIdle = false;
    setCoverWidgetVisible(true);
    const QJsonObject body{{"userId", qApp->property(kwo::appkey::RyId).toString()},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    qDebug() << kCourseListPath << " params ===" << body;
    // The student the list is asked for is kept from the very body that is sent. takeCourseList
    // compares it with the student id current when the answer arrives, and does not show the list
    // if the two differ.
    m_listStudentId = body.value(QStringLiteral("qvzStudentId")).toString();
    m_listRequestId = m_requests.post(body, QLatin1String(kCourseListPath));
    // The list is both the latest list request and the current course request. getCourseDetail may
    // take over m_courseRequestId while the list is under way; the list's answer can then still be
    // shown, but it no longer ends the course request.
    m_courseRequestId = m_listRequestId;
}

// Builds the body from the entry that parseCourseList kept for the course, so the list has to be
// taken in first. For an id without an entry the course fields are read from an empty object. It
// also has a side effect: the value 4 is written to the application property as well as into the
// body, and the two have to be changed together.
QJsonObject MainWindow::courseDetailBody(const QString &courseId)
{
    qApp->setProperty(kwo::appkey::AppVasVersion, 4);
    const QJsonObject course = m_courseMap[courseId];
    return QJsonObject{{"userId", qApp->property(kwo::appkey::RyId).toString()},
                       {"courseId", courseId},
                       {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()},
                       {"appVasVersion", 4},
                       {"courseTypeFlag", classroom::countOf(course.value(QStringLiteral("courseTypeFlag")))},
                       {"lectureId", kwo::JsonText::of(course, "lectureId")},
                       {"lecturePackageId", kwo::JsonText::of(course, "lecturePackageId")},
                       {"lectureType", classroom::countOf(course.value(QStringLiteral("lectureType")))}};
}

// Asks for a course's detail and makes it the current course request. Replacing m_courseRequestId
// is what makes takeCourseDetail ignore the answer to an earlier detail request, so the last
// course chosen wins. m_requestIdle is not touched here, but the detail's answer sets it through
// courseRequestEnded.
void MainWindow::getCourseDetail(const QString &courseId)
{
    const QJsonObject body = courseDetailBody(courseId);
    qDebug() << kCourseDetailPath << "  params ===" << body;
    // The page's answers still under way belong to the course shown before.
    m_pageRequests.clear();
    m_courseRequestId = m_requests.post(body, QLatin1String(kCourseDetailPath));
}

// The request id is kept in m_pageRequests, and slotAnswered uses the answer only while the id is
// still there. Opening another course or switching the student clears the set, which drops a late
// answer.
void MainWindow::getLearningMaterial(const QString &courseId)
{
    const QJsonObject body{{"courseId", courseId},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    qDebug() << kMaterialPath << " params ===" << body;
    m_pageRequests.insert(m_requests.post(body, QLatin1String(kMaterialPath)));
}

// Kept among the home requests, so opening a course does not cancel it; a successful student
// switch does. The answer goes to takeNextLesson.
void MainWindow::getNextLessonData(const QString &courseId)
{
    const QJsonObject body{{"courseId", courseId},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    qDebug() << "MainWindow::getNextLessonData" << kNextLessonPath << "  params ===" << body;
    m_homeRequests.insert(m_requests.post(body, QLatin1String(kNextLessonPath)));
}

void MainWindow::getWechatOfficeAccount()
{
    const QJsonObject body{{"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    qDebug() << kOfficialAccountPath << " params ===" << body;
    m_homeRequests.insert(m_requests.post(body, QLatin1String(kOfficialAccountPath)));
}

// Belongs to the page of the shown course: the answer is dropped once another course's detail has
// been asked for.
void MainWindow::addTeacherWechat(const QString &courseId)
{
    const QJsonObject body{
        {"courseId", courseId}, {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}, {"win", true}};
    qDebug() << kTeacherWechatPath << "  params ===" << body;
    m_pageRequests.insert(m_requests.post(body, QLatin1String(kTeacherWechatPath)));
}

// Goes to the passport host with a content type header of its own, unlike the other requests here.
// The body carries the session token and is not written to the log. Only the answer to the latest
// switch counts, because slotAnswered compares it with m_switchRequestId.
void MainWindow::switchStudent()
{
    const QJsonObject body{{"loginSystem", "ptkwozxswin"},
                           {"businessUserId", qApp->property(kwo::appkey::UserId).toString()},
                           {"token", qApp->property(kwo::appkey::Token).toString()},
                           {"force", true}};
    m_switchRequestId = m_requests.post(QJsonObject{{"Content-Type", "application/json"}}, body,
                                        QLatin1String(kSwitchPath),
                                        qApp->property(kwo::appkey::PassportHost).toString());
}

// Nothing waits for this upload: slotAnswered only logs whether it succeeded, and a failure is not
// shown to the user.
void MainWindow::uploadDeviceInfo()
{
    qDebug() << "MainWindow::uploadDeviceInfo";
    const QJsonObject body{{"deviceId", qApp->property(kwo::appkey::DeviceId).toString()},
                           {"osSystem", 4},
                           {"osVersion", qApp->property(kwo::appkey::OSInfo).toString()},
                           {"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    qDebug() << kDeviceInfoPath << " params ===" << body;
    m_homeRequests.insert(m_requests.post(body, QLatin1String(kDeviceInfoPath)));
}

// The log line bears the name setCoverWidgetVisible, so a search of the log for that name also
// finds the hiding done here.
void MainWindow::hideCover()
{
    qDebug() << "MainWindow::setCoverWidgetVisible"
             << "isVisible ===" << false;
    m_coverWidget->setLoadingVisible(false);
}

// Releases the course request and starts the list that was put off meanwhile. The order matters:
// getAllCourseData returns at once unless m_requestIdle is true, and it stores a new
// m_courseRequestId, which clearing the id afterwards would wipe out.
void MainWindow::courseRequestEnded()
{
    m_requestIdle = true;
    m_courseRequestId = 0;
    if (m_courseListAfterRequest) {
        m_courseListAfterRequest = false;
        getAllCourseData();
    }
}

void MainWindow::handleFailure(const QString &api, const QJsonObject &reply)
{
    // Going through QVariant reads the code alike whether the school sends the number 1003 or the
    // text "1003". A missing code becomes an empty string and is handled as an ordinary error.
    const QString code = reply.value(QStringLiteral("errorCode")).toVariant().toString();
    // These two codes end the session by the same slot that the replay's kick-off signals use;
    // every other code is passed on with the whole reply as text.
    if (code == QLatin1String("1003") || code == QLatin1String("1006"))
        slotUserKickOff(code);
    else
        slotHttpError(api, indented(reply));
}

// Takes a course list only if it is the latest one asked for, belongs to the current student and
// no newer list is waiting. A list that fails this test is not shown, but if it is the current
// course request it still has to end it; otherwise m_requestIdle would stay false and no further
// list could be asked for.
void MainWindow::takeCourseList(const QString &api, const QJsonObject &reply, int requestId)
{
    qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral("      return");
    // 0 means that no course request is under way, so an answer carrying the id 0 must not match
    // the cleared m_courseRequestId.
    const bool ownCourseRequest = requestId != 0 && requestId == m_courseRequestId;
    if (m_courseListAfterRequest || requestId != m_listRequestId
        || m_listStudentId != qApp->property(kwo::appkey::QvzStudentId).toString()) {
        // An earlier list, or the list of the student before the switch: not
        // shown.
        if (ownCourseRequest)
            courseRequestEnded();
        // The cover is left as it is on this way out. When a list was waiting, courseRequestEnded
        // has just asked for it, and that list's answer takes the cover down.
        return;
    }
    const std::optional<QJsonObject> data = usableData(reply, {});
    const QJsonValue courses = data ? data->value(QStringLiteral("userCourseList")) : QJsonValue();
    // A missing "userCourseList" counts as a student without courses and leads to the empty page.
    // A list of another type, such as null or a string, is a failure, so a malformed answer does
    // not look like an empty course list.
    if (reply.value(QStringLiteral("success")).toBool(false) && data && (courses.isUndefined() || courses.isArray())) {
        // Has to run before the test below, since it rebuilds m_courseMap from this answer.
        parseCourseList(*data);
        if (!m_courseMap.isEmpty()) {
            m_mainStack->setCurrentIndex(0);
            m_courseStack->setCurrentIndex(m_coursePageIndex);
            m_allCourseWidget->setCourseList(*data);
        } else {
            m_noCourseLabel->setStyleSheet(QStringLiteral("border-image:url(:/images/nocourse.png);"));
            m_courseStack->setCurrentIndex(1);
            m_mainStack->setCurrentIndex(0);
        }
    } else {
        handleFailure(api, reply);
    }
    // Success and failure both take the cover down. It comes before courseRequestEnded, which may
    // ask for another list and put the cover up again for it.
    hideCover();
    if (ownCourseRequest)
        courseRequestEnded();
    // The home screen is up: the browser engine warms up behind it.
    if (m_warmUpOnHome && !m_webWarmUp)
        QTimer::singleShot(kWebWarmUpDelayMs, this, &MainWindow::warmUpWebPages);
}

// Stricter than the list: any answer but the one to the current course request is ignored whole,
// and it does not end that request either. An accepted answer ends it in success and in failure
// alike.
void MainWindow::takeCourseDetail(const QString &api, const QJsonObject &reply, int requestId)
{
    qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral("      return");
    if (requestId == 0 || requestId != m_courseRequestId) {
        qDebug() << "MainWindow::slotRequestReturn" << api << "answer of an earlier request: ignored";
        return;
    }
    const std::optional<QJsonObject> data = usableData(reply, {"courseId", "courseName"});
    if (reply.value(QStringLiteral("success")).toBool(false) && data) {
        // A missing or misshapen list of grades or subjects is read as an empty array, so the
        // property becomes an empty string and does not keep the ids of the course opened before.
        const QString gradeIds = joinedIds(data->value(QStringLiteral("courseGrades")).toArray());
        const QString subjectIds = joinedIds(data->value(QStringLiteral("courseSubjects")).toArray());
        qApp->setProperty(kwo::appkey::GradeId, gradeIds);
        qApp->setProperty(kwo::appkey::SubjectId, subjectIds);
        qApp->setProperty(kwo::appkey::CourseTypeFlag,
                          data->value(QStringLiteral("courseTypeFlag")).toVariant().toString());
        m_consentTexts.keepCourse(kwo::JsonText::of(*data, "courseId"),
                                  data->value(QStringLiteral("privacyGroupDto")).toObject());
        m_lessonWidget->setCourseData(*data);
        m_mainStack->setCurrentIndex(1);
        // Asked for only once the page has its course data, because slotAnswered pairs the
        // material with the course name that m_lessonWidget gives when the answer comes.
        getLearningMaterial(m_courseId);
    } else {
        handleFailure(api, reply);
    }
    // The cover is hidden only if m_detailCover says it was put up for a detail. This must precede
    // courseRequestEnded, which can start a waiting list request with a cover of its own.
    if (m_detailCover) {
        m_detailCover = false;
        hideCover();
    }
    courseRequestEnded();
}

void MainWindow::takeStudentList(const QString &api, const QJsonObject &reply)
{
    qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral("      return");
    const std::optional<QJsonObject> data = usableData(reply, {"students"});
    // usableData only proves that "students" is present, so its type is tested here; otherwise a
    // null or a string would open the selection with no students in it.
    if (!reply.value(QStringLiteral("success")).toBool(false) || !data
        || !data->value(QStringLiteral("students")).isArray()) {
        handleFailure(api, reply);
        return;
    }
    const QJsonArray students = data->value(QStringLiteral("students")).toArray();
    m_studentListWidget->setStudents(students);
    m_studentListWidget->show();
    // The screen pointer can be null, and the window then stays where it is. Otherwise it is
    // centred: a window 800 wide on a screen 1920 wide is moved to x = (1920 - 800) / 2 = 560.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        m_studentListWidget->move((area.width() - m_studentListWidget->width()) / 2,
                                  (area.height() - m_studentListWidget->height()) / 2);
    }
    const QString resDir = firstSearchPath("resDir");
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        const QString url = student.value(QStringLiteral("path")).toString();
        // The file name comes from photoKeyOf, and the picture is fetched only if no file of that
        // name is there yet and the student has an address for one.
        const QString dest = resDir + QLatin1Char('/') + StudentSelectListWidget::photoKeyOf(student) + ".png";
        if (!QFileInfo::exists(dest) && !url.isEmpty())
            m_resOperator->startDownload(
                QJsonObject{{"url", url}, {"dest", dest}, {"maxBytes", IKWOResOperator::kPictureMaxBytes}});
    }
}

// Sends each answer to its handler. Consent texts are known by request id; the list, the detail
// and the switch are known by path and check their ids themselves; the rest must have an id in
// m_pageRequests or m_homeRequests. Removing the id both tests and forgets it, so a second answer
// with the same id, or one cancelled by clearing the set, is dropped silently.
void MainWindow::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    const bool success = jsonObj.value(QStringLiteral("success")).toBool(false);
    const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();

    if (requestId != 0 && requestId == m_consentRequestId) {
        takeConsentTexts(api, jsonObj);
    } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::CourseList)) {
        takeCourseList(api, jsonObj, requestId);
    } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::CourseDetail)) {
        takeCourseDetail(api, jsonObj, requestId);
    } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::SwitchStudent)) {
        qDebug() << "MainWindow::slotRequestReturn" << api << "errorCode" << jsonObj.value(QStringLiteral("errorCode"));
        if (requestId == 0 || requestId != m_switchRequestId) {
            qDebug() << "MainWindow::slotRequestReturn" << api << "answer of an earlier switch: ignored";
            return;
        }
        // Cleared before the outcome is looked at, so a repeated answer to the same switch is
        // ignored after a failure as well.
        m_switchRequestId = 0;
        // A missing error code is none.
        const qint64 errorCode = kwo::WholeNumber::of(jsonObj.value(QStringLiteral("errorCode")),
                                                      std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                                     .value_or(0);
        // Both conditions are needed: an absent error code counts as 0, so the status has to
        // confirm the success.
        if (errorCode == 0 && classroom::countOf(jsonObj.value(QStringLiteral("status"))) == 1) {
            const QString jwt =
                jsonObj.value(QStringLiteral("body")).toObject().value(QStringLiteral("jwt")).toString();
            qDebug() << "new token ===="
                     << "(stored)";
            // Stored before the new list is asked for, so whatever reads the property from then on
            // gets the new student's token.
            qApp->setProperty(kwo::appkey::Token, jwt);
            // What was asked for the student before answers nothing now.
            m_pageRequests.clear();
            m_homeRequests.clear();
            if (m_allCourseWidget) {
                m_allCourseWidget->resetFilters();
                m_allCourseWidget->setScrollValue(0);
            }
            // getAllCourseData would drop the call while a course request is under way. The flag
            // makes courseRequestEnded ask when that request ends, and keeps takeCourseList from
            // showing a list that arrives before then.
            if (m_requestIdle)
                getAllCourseData();
            else
                m_courseListAfterRequest = true;
        } else {
            setCoverWidgetVisible(false);
            slotHttpError(api, indented(jsonObj));
        }
    } else if (m_pageRequests.remove(requestId)) {
        if (api == KWOSchoolApi::replyPath(KWOSchoolApi::LearningMaterial)) {
            qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral("      return");
            // Material may be missing or null, which is a course without files; an array or a
            // plain value is a failure. The widget gets the whole reply, not only its "data".
            const QJsonValue files = jsonObj.value(QStringLiteral("data"));
            if (success && m_lessonWidget && (files.isUndefined() || files.isNull() || files.isObject()))
                m_lessonWidget->setLearningFiles(
                    QJsonObject{{"courseName", m_lessonWidget->getCourseName()}, {"response", jsonObj}});
            else
                handleFailure(api, jsonObj);
        } else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::AddTeacherWechat)) {
            qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral(" return");
            if (success)
                m_lessonWidget->setTeacherWeChat(data);
            else
                slotShowToast(jsonObj.value(QStringLiteral("failMsg")).toString());
        }
    } else if (m_homeRequests.remove(requestId)) {
        // The id has already left m_homeRequests, so an answer whose path matches none of these
        // branches has no effect.
        if (api == KWOSchoolApi::replyPath(KWOSchoolApi::StudentList))
            takeStudentList(api, jsonObj);
        else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::RecentLesson))
            takeNextLesson(api, jsonObj);
        else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::WechatOfficeAccount))
            takeOfficialAccount(api, jsonObj);
        else if (api == KWOSchoolApi::replyPath(KWOSchoolApi::UploadDeviceInfo))
            qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral(" return") << success;
    }
}

void MainWindow::takeNextLesson(const QString &api, const QJsonObject &reply)
{
    qDebug() << "MainWindow::slotRequestReturn" << QStringLiteral(" ") + api + QStringLiteral(" return");
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (reply.value(QStringLiteral("success")).toBool(false) && m_lessonWidget && m_allCourseWidget) {
        // A successful answer without a course is only logged: there is no card to update and no
        // error to show.
        if (data.isEmpty() || !data.contains(QStringLiteral("courseId"))) {
            qDebug() << "MainWindow::slotRequestReturn"
                     << " Failed to update course information!";
            return;
        }
        const QString courseId = kwo::JsonText::of(data, "courseId");
        const QString lessonId = kwo::JsonText::of(data, "diyLessonId");
        const int userCourseStatus = classroom::countOf(data.value(QStringLiteral("userCourseStatus")));
        m_allCourseWidget->forcedUpdatingCourseCardLessonInfo(courseId, data);
        // The open page is updated only for these three course states and only if the answer
        // carries a live status. The lesson is addressed by its course id directly followed by its
        // lesson id, "12" and "34" giving "1234"; slotReceiveUpdateLesson builds the same key, so
        // the two must stay alike.
        if (m_lessonWidget->isVisible() && data.contains(QStringLiteral("lessonLiveStatus"))
            && (userCourseStatus == 1 || userCourseStatus == 2 || userCourseStatus == 5))
            m_lessonWidget->updateLessonLiveStatus(courseId + lessonId,
                                                   classroom::countOf(data.value(QStringLiteral("lessonLiveStatus"))));
    } else {
        handleFailure(api, reply);
    }
}

// Sets the account's name on both title bars and shows its picture. If the picture is not on disk
// yet, only the download is started here; if it is, the popup opens at once on the title bars that
// are visible. A failure is shown as a toast and does not pass through handleFailure.
void MainWindow::takeOfficialAccount(const QString &api, const QJsonObject &reply)
{
    qDebug() << "MainWindow::slotRequestReturn" << api + QStringLiteral(" return");
    if (!reply.value(QStringLiteral("success")).toBool(false)) {
        slotShowToast(reply.value(QStringLiteral("failMsg")).toString());
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    TitleWidget *lessonTitle = m_lessonWidget ? m_lessonWidget->getTitleBar() : nullptr;
    const QString name = data.value(QStringLiteral("name")).toString();
    if (m_titleWidget && lessonTitle && !name.isEmpty()) {
        m_titleWidget->setOfficialAccountsTitle(QStringLiteral("【") + name + QStringLiteral("】"));
        lessonTitle->setOfficialAccountsTitle(QStringLiteral("【") + name + QStringLiteral("】"));
    }
    const QString dest = firstSearchPath("officialAccountsDir") + QStringLiteral("/officialAccounts.png");
    if (!QFileInfo::exists(dest)) {
        m_resOperator->startDownload(QJsonObject{{"url", data.value(QStringLiteral("url")).toString()},
                                                 {"dest", dest},
                                                 {"orcode", true},
                                                 {"maxBytes", IKWOResOperator::kPictureMaxBytes}});
    } else {
        // Either title may be null here, since the lesson page need not exist, so each is tested
        // before use.
        for (TitleWidget *title : {m_titleWidget, lessonTitle}) {
            if (title && title->isVisible())
                title->showOfficialAccountsPopup();
        }
    }
}

// Replaces the stored courses and subjects with those of one answer, and starts the downloads of
// missing pictures and the preloading of games on the way. Clearing the map first lets
// takeCourseList read an empty map as "this student has no courses".
void MainWindow::parseCourseList(const QJsonObject &data)
{
    m_courseMap.clear();
    m_userCourseList = data.value(QStringLiteral("userCourseList")).toArray();
    m_subjectList = data.value(QStringLiteral("subjectDtoList")).toArray();
    QSet<QString> avatarPaths;
    for (const QJsonValue &value : qAsConst(m_userCourseList)) {
        const QJsonObject course = value.toObject();
        const QString courseId = kwo::JsonText::of(course, "courseId");
        for (const char *group : {"teachers", "assistants"}) {
            const QJsonArray people = course.value(QLatin1String(group)).toArray();
            for (const QJsonValue &personValue : people) {
                const QJsonObject person = personValue.toObject();
                const QString avatar = person.value(QStringLiteral("avatar")).toString();
                const QString path = CourseCardItem::photoPath(kwo::JsonText::of(person, "id"),
                                                               person.value(QStringLiteral("name")).toString());
                // The set counts only downloads started for this list, not pictures already on
                // disk: of 250 new people, 200 are fetched and 50 skipped. It also catches a
                // person met again in another course while the file is still on its way and cannot
                // be found on disk. Skipping a picture does not skip the course.
                if (avatar.isEmpty() || avatarPaths.size() >= kMaxAvatarDownloadsPerList || avatarPaths.contains(path)
                    || QFileInfo::exists(path))
                    continue;
                avatarPaths.insert(path);
                m_resOperator->startDownload(
                    QJsonObject{{"url", avatar}, {"dest", path}, {"maxBytes", IKWOResOperator::kPictureMaxBytes}});
            }
        }
        const QJsonObject nextLesson = course.value(QStringLiteral("nextLesson")).toObject();
        if (nextLesson.contains(QStringLiteral("gamePreload"))) {
            // The range from -1 to -1 lets only -1 through, so the negated test below starts the
            // preload for any other value, a missing "currentGameId" included.
            const QJsonObject preload = nextLesson.value(QStringLiteral("gamePreload")).toObject();
            // -1: no game of the lesson is to be preloaded.
            if (!kwo::WholeNumber::of(preload.value(QStringLiteral("currentGameId")), -1, -1))
                m_preloadManager->startPreload(courseId, kwo::JsonText::of(nextLesson, "diyLessonId"),
                                               preload.value(QStringLiteral("gameIdList")).toArray());
        }
        // If a course id comes twice in the list, the later entry replaces the earlier one in the
        // map, while m_userCourseList keeps both.
        m_courseMap.insert(courseId, course);
    }
}

// Applies a lesson notice to the home cards and the open lesson page. A notice lacking the live
// status, the course id or the lesson id is dropped whole, its preload included.
void MainWindow::slotReceiveUpdateLesson(QJsonObject notice)
{
    qDebug() << "MainWindow::slotReceiveUpdateLesson" << notice;
    if (!notice.contains(QStringLiteral("lessonLiveStatus")) || !notice.contains(QStringLiteral("courseId"))
        || !notice.contains(QStringLiteral("diyLessonId")))
        return;
    const int status = classroom::countOf(notice.value(QStringLiteral("lessonLiveStatus")));
    const QString courseId = kwo::JsonText::of(notice, "courseId");
    const QString lessonId = kwo::JsonText::of(notice, "diyLessonId");
    if (m_allCourseWidget && m_allCourseWidget->isCourseActive(courseId)) {
        // False means the card did not take the status for this lesson, so the course's next
        // lesson is asked for and takeNextLesson refreshes the card. The open page is updated
        // below in either case.
        if (!m_allCourseWidget->updateLessonLiveStatus(courseId, lessonId, status))
            getNextLessonData(courseId);
        if (m_lessonWidget && m_lessonWidget->isVisible())
            m_lessonWidget->updateLessonLiveStatus(courseId + lessonId, status);
    }
    // Stands outside the test for an active course, so games are preloaded even when no card is
    // updated. The presence of the key is tested as well, because an absent object would read as
    // one without -1 and start a preload with an empty game list.
    const QJsonObject preload = notice.value(QStringLiteral("gamePreloadDto")).toObject();
    if (notice.contains(QStringLiteral("gamePreloadDto"))
        && !kwo::WholeNumber::of(preload.value(QStringLiteral("currentGameId")), -1, -1))
        m_preloadManager->startPreload(courseId, lessonId, preload.value(QStringLiteral("gameIdList")).toArray());
}
