// The main window against the local school server and its demo data: login,
// student pick, course list, course detail, failed requests, the
// notification socket's login and the monitor's online record.
#include "MainWindowFixture.h"

#include "home/AllCourseWidget.h"
#include "devicetest/DeviceTestWidget.h"
#include "home/SettingListWidget.h"
#include "home/TitleWidget.h"
#include "home/LineEdit.h"
#include "home/UserInfoWidget.h"
#include "shell/CIPCRecord.h"
#include "shell/CIPCServer.h"
#include "shell/KWOProgramObjects.h"
#include "shell/KWOShutdownState.h"
#include "mainwindow/CoverWidget.h"
#include "mainwindow/KWOStudentEntry.h"
#include "services/KWOWebsocketManager.h"
#include "shell/MyEvent.h"
#include <QtTestHelpers.h>
#include <LogCapture.h>

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QFile>
#include <QDir>
#include <QMediaPlayer>
#include <QPointer>
#include <QtTest/QTest>

#include "widgets/AListWidget.h"
#include "course/StudentListItem.h"
#include "course/StudentSelectListWidget.h"
#include "course/LearningFilesItem.h"
#include "course/LearningFilesWidget.h"
#include "course/LessonWidget.h"

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

const char *const kList = "/tav/learning/studentWin/user/info/list";
const char *const kSwitch = "/surrogates/passport/user/switch";
const char *const kCourses = "/tav/learning/studentWin/user/course/v2/all";
const char *const kDetail = "/tav/learning/studentWin/user/course/detail";
const char *const kMaterial = "/tav/learning/studentWin/material/learningMaterial";
const char *const kDevice = "/tav/learning/studentWin/user/info/uploadDeviceInfo";

// Gives the server's sequence number of the first request in the array, or -1 when there is none.
// To ask about a later request, wrap it in an array of its own.
int seqOf(const QJsonArray &requests)
{
    return requests.isEmpty() ? -1 : requests.first().toObject().value("seq").toInt();
}

// Follows one login from the student card to the device upload and checks at each stop what the
// server received. The account has two students; the first row is business user 20001 with student
// number 30001, and both numbers come back below in bodies, headers and application properties.
TEST_F(MainWindowTest, LoginAndPickLeadToTheCourseListWithTheStudentsHeaderAndInstitution)
{
    // Started just before the click, so the time measured at the device upload can only be longer
    // than the real delay, never shorter.
    QElapsedTimer sincePick;
    login();
    ASSERT_TRUE(waitUntil([&] { return window->studentListWidget()->isVisible(); }));
    const QJsonObject list = requests(kList).first().toObject();
    // The device id in the header has exactly 16 characters, digits or capital A to F; the anchors
    // make a longer or lower-case id fail.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{16}$")
                    .match(list.value("headers").toObject().value("deviceid").toString())
                    .hasMatch());
    EXPECT_EQ(list.value("headers").toObject().value("token").toString(), QStringLiteral("tok-1"));
    // The whole object is compared, so any field besides the phone number fails the case.
    EXPECT_EQ(lastBody(kList), (QJsonObject{{"phone", "12000000009"}}));
    ASSERT_EQ(window->studentListWidget()->list()->count(), 2);

    sincePick.start();
    QTest::mouseClick(window->studentListWidget()->row(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(kCourses).isEmpty() && window->isRequestIdle(); }));
    EXPECT_TRUE(requests(kDevice).isEmpty()) << "the device upload waits 2000 ms";

    const QJsonObject switchBody = lastBody(kSwitch);
    EXPECT_EQ(switchBody.value("businessUserId").toString(), QStringLiteral("20001"));
    EXPECT_EQ(switchBody.value("loginSystem").toString(), QStringLiteral("ptkwozxswin"));
    EXPECT_TRUE(switchBody.value("force").toBool());
    // The session has to be switched to the student before the student's courses are asked for;
    // the server's sequence numbers show the order of arrival.
    EXPECT_LT(seqOf(requests(kSwitch)), seqOf(requests(kCourses)));

    const QJsonObject courses = requests(kCourses).first().toObject();
    const QJsonObject header = courses.value("headers").toObject();
    EXPECT_EQ(header.value("appname").toString(), QStringLiteral("kwoStudentApp"));
    EXPECT_EQ(header.value("qvzstudentid").toString(), QStringLiteral("30001"));
    EXPECT_EQ(header.value("platform").toString(), QStringLiteral("windows"));
    const QJsonObject body = lastBody(kCourses);
    EXPECT_EQ(body.value("institutionId").toInt(), 24);
    EXPECT_EQ(body.value("qvzStudentId").toString(), QStringLiteral("30001"));
    EXPECT_EQ(body.value("userId").toString(), QStringLiteral("777001"));
    // The institution is kept as an application property as well as sent in the body; a student of
    // another institution leaves -1 here.
    EXPECT_EQ(qApp->property("institutionId").toInt(), 24);
    // Two user numbers are in play: the course list's body carries 777001, the ry_id of the login,
    // while the property holds 20001, the business user of the picked student.
    EXPECT_EQ(qApp->property("userId").toString(), QStringLiteral("20001"));

    // No web page on the home screens: the browser engine is not started.
    EXPECT_FALSE(window->hasCefManager());
    // The list is on screen, not the empty page, and the cover is down.
    EXPECT_EQ(window->courseMap().size(), 3);
    // Page 0 of the course stack is the list and page 1 the empty or network error page; in the
    // main stack 0 is the home page and 1 the course page.
    EXPECT_EQ(window->courseStack()->currentIndex(), 0);
    EXPECT_EQ(window->mainStack()->currentIndex(), 0);
    EXPECT_TRUE(window->isVisible());

    // The wait of 6000 ms leaves room for the upload's delay of 2000 ms, and the elapsed time
    // checked next shows that it was not sent early.
    ASSERT_TRUE(waitUntil([&] { return !requests(kDevice).isEmpty(); }, 6000));
    EXPECT_GE(sincePick.elapsed(), 2000);
    const QJsonObject device = lastBody(kDevice);
    EXPECT_EQ(device.value("osSystem").toInt(), 4);
    EXPECT_EQ(device.value("institutionId").toInt(), 24);

    // The student's photo lands in the login folder under the sanitised phone number.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(qstr(tmp.file("loginDir/12000000001.png"))); }));
}

TEST_F(MainWindowTest, ACourseListFetchesEachPictureOnceAndABoundedNumberOfThem)
{
    // One course with 250 teachers, and the first of them once more as an
    // assistant: 250 different pictures.
    QJsonArray teachers;
    // Teacher i gets the id 5000 + i and a picture address of its own, so the last is T249 with
    // avatar-249.png. The repeated assistant adds a second mention of avatar-0.png but no new
    // address.
    for (int i = 0; i < 250; ++i)
        teachers.append(QJsonObject{{"name", QStringLiteral("T%1").arg(i)},
                                    {"id", 5000 + i},
                                    {"avatar", QStringLiteral("{{SIM_BASE}}/files/avatar-%1.png").arg(i)}});
    const QJsonObject course{{"courseId", 9100},
                             {"courseName", "C"},
                             {"userCourseStatus", 1},
                             {"teachers", teachers},
                             {"assistants", QJsonArray{teachers.first()}}};
    const QJsonObject route{
        {"method", "POST"},
        {"path", kCourses},
        {"json",
         QJsonObject{{"success", true}, {"code", 0}, {"data", QJsonObject{{"userCourseList", QJsonArray{course}}}}}}};
    ASSERT_TRUE(sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
    loginAndPick(0);
    // Reads the server's record afresh on each call and keeps every picture request, repeats
    // included, so that the counts below can find a picture fetched twice.
    const auto pictureRequests = [&] {
        QStringList paths;
        for (const QJsonValue &r : jsonArray(sim->requests())) {
            const QString path = r.toObject().value("path").toString();
            if (path.startsWith("/files/avatar-"))
                paths << path;
        }
        return paths;
    };
    // Waits for at least 200 rather than exactly 200, because the count may pass the limit between
    // two looks. The exact number is checked only after the window has gone idle and another
    // second has passed.
    ASSERT_TRUE(waitUntil([&] { return pictureRequests().size() >= 200; }, 60000)) << pictureRequests().size();
    // Whatever else was asked for has been asked for by now.
    ASSERT_TRUE(waitUntil([&] { return window->isRequestIdle(); }));
    testsupport::processEventsFor(1000);
    const QStringList paths = pictureRequests();
    // Of the 250 different pictures 200 are fetched; the other 50 are left out, not put off, as
    // far as the extra second shows.
    EXPECT_EQ(paths.size(), 200);
    // A set drops repeats, so equal sizes mean that no path was asked for twice.
    EXPECT_EQ(paths.size(), QSet<QString>(paths.begin(), paths.end()).size());
}

// The second student has no institution that the course list may name. The field must then be left
// out of the body altogether, while the application property takes the value -1 to mark its
// absence.
TEST_F(MainWindowTest, AStudentOfAnotherInstitutionSendsNoInstitution)
{
    loginAndPick(1);
    EXPECT_FALSE(lastBody(kCourses).contains("institutionId"));
    EXPECT_EQ(qApp->property("institutionId").toInt(), -1);
    EXPECT_EQ(lastBody(kCourses).value("qvzStudentId").toString(), QStringLiteral("30002"));
}

// The two calls follow each other without the event loop in between, so the second comes while the
// first detail request is still unanswered. One detail request must reach the server, and the page
// must still open with its materials asked for.
TEST_F(MainWindowTest, TwoQuickCourseClicksSendOneDetailRequest)
{
    loginAndPick(0);
    window->slotCourseSelected(QStringLiteral("9001"));
    window->slotCourseSelected(QStringLiteral("9001"));
    ASSERT_TRUE(waitUntil([&] { return !requests(kMaterial).isEmpty() && window->isRequestIdle(); }));
    EXPECT_EQ(requests(kDetail).size(), 1);
    // Several grades are joined with commas into one string, so readers of the property must not
    // take it for a single number.
    EXPECT_EQ(qApp->property("gradeId").toString(), QStringLiteral("1,2,3"));
    EXPECT_EQ(qApp->property("subjectId").toString(), QStringLiteral("7"));
    EXPECT_EQ(window->mainStack()->currentIndex(), 1);
    const QJsonObject detail = lastBody(kDetail);
    EXPECT_EQ(detail.value("courseId").toString(), QStringLiteral("9001"));
    EXPECT_EQ(detail.value("appVasVersion").toInt(), 4);
    EXPECT_EQ(detail.value("courseTypeFlag").toInt(), 2);
    EXPECT_EQ(detail.value("lectureId").toString(), QStringLiteral("11"));
    EXPECT_EQ(lastBody(kMaterial).value("courseId").toString(), QStringLiteral("9001"));

    // Back to the home page.
    window->slotReturn();
    // Leaving the course page only changes the stack's page; no new login or pick is needed to see
    // the home page.
    EXPECT_EQ(window->mainStack()->currentIndex(), 0);
}

QString routeText(const QJsonObject &route)
{
    return QString::fromUtf8(QJsonDocument(route).toJson(QJsonDocument::Compact));
}

// The materials answer of one course, with one course-level file.
QJsonObject materialsRoute(const char *courseId, const char *fileName, int delayMs)
{
    // The file's address points at the local server, so a row that is filled from this answer has
    // something there to fetch.
    const QJsonObject file{{"id", 11},        {"fileName", fileName},
                           {"fileType", 7},   {"materialSize", "0.01"},
                           {"format", "txt"}, {"shortUrl", "{{SIM_BASE}}/files/demo/lesson-notes.txt"}};
    // bodyHas ties the route to requests for one course, which lets two routes on the same path
    // answer 9001 and 9002 with different files and different delays.
    return QJsonObject{{"method", "POST"},
                       {"path", kMaterial},
                       {"delayMs", delayMs},
                       {"bodyHas", QJsonObject{{"courseId", courseId}}},
                       {"json", QJsonObject{{"success", true},
                                            {"code", 0},
                                            {"data", QJsonObject{{"materials", QJsonArray{file}},
                                                                 {"lessonMaterials", QJsonArray()}}}}}};
}

// Course 9001's materials are answered late, after its page was left and
// course 9002's page opened: the late answer fills nothing, and 9002's page
// lists its own files, stored in its own folder.
TEST_F(MainWindowTest, ALateMaterialsAnswerOfAPageLeftBehindFillsNoOtherCoursesPage)
{
    // Sends the files of the course pages below the temporary folder. The fixture's TearDown does
    // not remove this property, which is why the case clears it in its last line.
    qApp->setProperty("learningFilesPath", qstr(tmp.file("learning")));
    ASSERT_TRUE(sim->addRoute(routeText(materialsRoute("9001", "九〇〇一讲义", 2500)).toStdString()));
    ASSERT_TRUE(sim->addRoute(routeText(materialsRoute("9002", "九〇〇二讲义", 0)).toStdString()));
    // Course 9002 needs a detail answer of its own, because the folder and the page title checked
    // below come from the course name in it. With no lessons, only the course-level list is
    // filled.
    const QJsonObject detail{{"method", "POST"},
                             {"path", kDetail},
                             {"bodyHas", QJsonObject{{"courseId", "9002"}}},
                             {"json", QJsonObject{{"success", true},
                                                  {"code", 0},
                                                  {"data", QJsonObject{{"courseId", 9002},
                                                                       {"courseName", "英语自然拼读（寒假班）"},
                                                                       {"courseLessonNum", 0}}}}}};
    ASSERT_TRUE(sim->addRoute(routeText(detail).toStdString()));
    loginAndPick(0);
    QSignalSpy answers(center->http.getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    // Counts finished answers by the path in the signal's first argument. The server's record
    // would not do here: it tells when a request came, not when the answer reached the window's
    // side.
    const auto materialAnswers = [&] {
        int count = 0;
        for (const QList<QVariant> &signal : answers)
            count += signal.at(0).toString() == QLatin1String(kMaterial);
        return count;
    };

    window->slotCourseSelected(QStringLiteral("9001"));
    // The materials request of 9001 must have reached the server before the page is left, or there
    // would be no late answer to ignore.
    ASSERT_TRUE(waitUntil([&] { return requests(kMaterial).size() == 1 && window->isRequestIdle(); }));
    window->slotReturn();
    window->slotCourseSelected(QStringLiteral("9002"));
    // 9002's answer comes first, then the late one of 9001.
    ASSERT_TRUE(waitUntil([&] { return materialAnswers() == 2; }, 10000)) << materialAnswers();
    // The spy counts an answer as soon as the signal is sent; this short run lets work that was
    // queued behind it finish too.
    testsupport::processEventsFor(100);

    LessonWidget *page = window->lessonWidget();
    EXPECT_EQ(page->courseId(), QStringLiteral("9002"));
    LearningFilesWidget *files = page->filesWidget();
    // A count of one also rules out that the late file was added beside the right one. It is an
    // ASSERT because the next line uses the first row without a null check.
    ASSERT_EQ(files->courseList()->count(), 1);
    const QJsonObject row = files->courseList()->container()->findChildren<LearningFilesItem *>().value(0)->file();
    EXPECT_EQ(row.value("fileName").toString(), QStringLiteral("九〇〇二讲义"));
    // The destination holds the course name as a folder between slashes, so a file stored under
    // the name of course 9001 would fail here.
    EXPECT_TRUE(row.value("dest").toString().contains(QStringLiteral("/英语自然拼读（寒假班）/")))
        << row.value("dest").toString().toStdString();
    EXPECT_EQ(files->courseName(), QStringLiteral("英语自然拼读（寒假班）"));
    qApp->setProperty("learningFilesPath", QVariant());
}

// An answer that says success but whose "data" is not of the shape the
// screen reads (an array here) is a failed request: it is told in the box
// of a failed request, never shown as an empty card, an empty course list
// or a nameless course.
TEST_F(MainWindowTest, AnAnswerOfTheWrongShapeIsToldAsAFailedRequest)
{
    struct Case
    {
        // path is the request answered in the wrong shape, start brings the window to send it, and
        // shownAsFact tells whether the screen took the answer for real data.
        const char *path;
        std::function<void()> start;
        std::function<bool()> shownAsFact;
    };
    const Case cases[] = {
        {kList, [this] { login(); }, [this] { return window->studentListWidget()->isVisible(); }},
        {kCourses,
         [this] {
             login();
             waitUntil([&] { return window->studentListWidget()->isVisible(); });
             QTest::mouseClick(window->studentListWidget()->row(0), Qt::LeftButton);
         },
         [this] { return window->courseStack()->currentIndex() == 1; }},
        {kDetail,
         [this] {
             loginAndPick(0);
             window->slotCourseSelected(QStringLiteral("9001"));
         },
         [this] { return window->mainStack()->currentIndex() == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Routes stay with the server, which outlives the windows, so the previous case's wrong
        // answer has to go before the next login depends on that path.
        ASSERT_TRUE(sim->resetRoutes());
        // The answer passes as a success by its flag and code; only the array where an object
        // belongs makes it wrong.
        const QJsonObject route{
            {"method", "POST"},
            {"path", c.path},
            {"json", QJsonObject{{"success", true}, {"code", 0}, {"data", QJsonArray{QJsonObject{{"id", 1}}}}}}};
        ASSERT_TRUE(sim->addRoute(routeText(route).toStdString()));
        QString shown;
        QString title;
        // The helper is armed before the loop starts, because the box opens inside the loop and
        // start may still be waiting at that time.
        answerNextBox(&shown, &title);
        // OK in the failure's box ends the program, as for any failed request.
        EXPECT_EQ(runMainLoop(c.start), 0);
        EXPECT_EQ(title, QStringLiteral("接口错误"));
        // For a wrong shape the text starts with the bare path and a colon, unlike a failed HTTP
        // status, whose text starts with the full address.
        EXPECT_TRUE(shown.startsWith(QLatin1String(c.path) + QLatin1Char(':'))) << shown.toStdString();
        // Asked while the same window is still there, after its box was answered, so it shows what
        // the failed answer left on the screen.
        EXPECT_FALSE(c.shownAsFact());
        // Each case needs a window that has not logged in yet; the new one also brings a new
        // operator, so no request of this case reaches the next.
        closeWindow();
        openWindow();
    }
}

TEST_F(MainWindowTest, AStudentSwitchedWhileTheCourseListLoadsGetsItsOwnList)
{
    // The first student's list comes late; the second student is picked
    // while it is under way. The first list is not shown, and the second
    // student's list is asked for once it has come.
    const QJsonArray firstList{QJsonObject{{"courseId", 9301}, {"courseName", "A"}}};
    // Course 9301 appears in this answer alone, which makes it a marker: finding it in the
    // window's map would mean that the late list was shown.
    const QJsonObject reply{{"success", true}, {"code", 0}, {"data", QJsonObject{{"userCourseList", firstList}}}};
    // The route fits only the first student's list and is used once; the second student's request
    // falls through to the demo data.
    const QJsonObject late{{"method", "POST"},
                           {"path", kCourses},
                           {"delayMs", 1500},
                           {"times", 1},
                           {"bodyHas", QJsonObject{{"qvzStudentId", "30001"}}},
                           {"json", reply}};
    ASSERT_TRUE(sim->addRoute(QJsonDocument(late).toJson(QJsonDocument::Compact).toStdString()));
    login();
    ASSERT_TRUE(waitUntil([&] { return window->studentListWidget()->isVisible(); }));
    StudentSelectListWidget *list = window->studentListWidget();
    ASSERT_EQ(list->list()->count(), 2);
    QTest::mouseClick(list->row(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(kCourses).isEmpty(); }));
    // Makes sure the second pick happens while the first list is still on its way; without this
    // the case would pass without testing a switch under load.
    ASSERT_FALSE(window->isRequestIdle());
    // The card is shown again by hand, so that the click goes to a visible row and takes the path
    // of a student's own pick.
    list->show();
    QTest::mouseClick(list->row(1), Qt::LeftButton);
    // The second list is asked for only after the first has come, so the wait must cover the 1500
    // ms delay and then a whole further request.
    ASSERT_TRUE(waitUntil([&] { return requests(kCourses).size() == 2 && window->isRequestIdle(); }, 10000))
        << requests(kCourses).size();
    EXPECT_EQ(requests(kSwitch).size(), 2);
    // The last requests are wrapped in arrays of one, since seqOf reads the first element; the
    // second switch must come before the second list.
    EXPECT_LT(seqOf(QJsonArray{requests(kSwitch).last()}), seqOf(QJsonArray{requests(kCourses).last()}));
    EXPECT_EQ(lastBody(kCourses).value("qvzStudentId").toString(), QStringLiteral("30002"));
    EXPECT_FALSE(window->courseMap().contains(QStringLiteral("9301")));
    // An empty map would also lack 9301, so this check is needed to show that the second student's
    // courses really arrived.
    EXPECT_FALSE(window->courseMap().isEmpty());
    EXPECT_EQ(window->courseStack()->currentIndex(), 0);
}

// Quick switches answered out of order: 30001, 30002, then 30001 again,
// with 30002's answer coming last. Only the last switch's answer sets the
// session token, and the course lists go with 30001's.
TEST_F(MainWindowTest, OnlyTheLastSwitchsAnswerSetsTheSessionToken)
{
    // Builds a switch answer for one business user, with a token that names the student it belongs
    // to. The token found at the end then tells which answer set it.
    const auto switchRoute = [](const char *userId, const char *jwt, int delayMs) {
        const QJsonObject answer{{"status", 1}, {"errorCode", 0}, {"body", QJsonObject{{"jwt", jwt}}}};
        return QJsonDocument(QJsonObject{{"method", "POST"},
                                         {"path", kSwitch},
                                         {"delayMs", delayMs},
                                         {"bodyHas", QJsonObject{{"businessUserId", userId}}},
                                         {"json", answer}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    };
    ASSERT_TRUE(sim->addRoute(switchRoute("20001", "jwt-of-30001", 0)));
    // Only this answer is slow. The answers therefore arrive as 30001, 30001, 30002, while the
    // picks were made as 30001, 30002, 30001.
    ASSERT_TRUE(sim->addRoute(switchRoute("20002", "jwt-of-30002", 1500)));
    QSignalSpy answers(center->http.getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    const auto switchAnswers = [&] {
        int count = 0;
        for (const QList<QVariant> &signal : answers)
            count += signal.at(0).toString() == QLatin1String(kSwitch);
        return count;
    };
    login();
    ASSERT_TRUE(waitUntil([&] { return window->studentListWidget()->isVisible(); }));
    StudentSelectListWidget *list = window->studentListWidget();
    QTest::mouseClick(list->row(0), Qt::LeftButton);
    // The first switch is finished before the second starts, so only the second and third can
    // overtake each other.
    ASSERT_TRUE(waitUntil([&] { return switchAnswers() == 1; }));
    list->show();
    QTest::mouseClick(list->row(1), Qt::LeftButton);
    // Waits for the request and not for its answer, which is still held back by the 1500 ms delay
    // when the third pick follows.
    ASSERT_TRUE(waitUntil([&] { return requests(kSwitch).size() == 2; }));
    testsupport::processEventsFor(300);
    list->show();
    QTest::mouseClick(list->row(0), Qt::LeftButton);
    // The third counted answer is the stale one of 30002. Checking the token any earlier would
    // miss the moment at which it could be overwritten.
    ASSERT_TRUE(waitUntil([&] { return switchAnswers() == 3 && window->isRequestIdle(); }, 10000)) << switchAnswers();
    testsupport::processEventsFor(300);
    // The run before this line lets a course request that follows the last answers start; this
    // wait lets it end, so that the last recorded list is really the last.
    ASSERT_TRUE(waitUntil([&] { return window->isRequestIdle(); }));
    EXPECT_EQ(qApp->property("qvzStudentId").toString(), QStringLiteral("30001"));
    EXPECT_EQ(qApp->property("token").toString(), QStringLiteral("jwt-of-30001"));
    const QJsonObject lastList = requests(kCourses).last().toObject();
    // The property alone would not show what is sent; the header of the last list proves that the
    // token in use is the one of the student in its body.
    EXPECT_EQ(lastList.value("headers").toObject().value("token").toString(), QStringLiteral("jwt-of-30001"));
    EXPECT_EQ(lastBody(kCourses).value("qvzStudentId").toString(), QStringLiteral("30001"));
}

// A failed request of another kind (the device upload, which fails
// silently) does not end the course request under way: the first student's
// late list is still taken for the first student's, not shown, and the
// second student's list is the one the window ends with.
TEST_F(MainWindowTest, AnUnrelatedFailureDuringASwitchLeavesTheEarlierStudentsLateListUnshown)
{
    // The marker course again: 9301 is in no other answer, so its presence in the map at the end
    // would mean the first student's list was shown.
    const QJsonArray firstList{QJsonObject{{"courseId", 9301}, {"courseName", "A"}}};
    const QJsonObject reply{{"success", true}, {"code", 0}, {"data", QJsonObject{{"userCourseList", firstList}}}};
    // Late enough that the device uploads (2 s after each pick) fail first.
    const QJsonObject late{{"method", "POST"},
                           {"path", kCourses},
                           {"delayMs", 4000},
                           {"times", 1},
                           {"bodyHas", QJsonObject{{"qvzStudentId", "30001"}}},
                           {"json", reply}};
    ASSERT_TRUE(sim->addRoute(QJsonDocument(late).toJson(QJsonDocument::Compact).toStdString()));
    // Both students' uploads fail with status 500, and this failure must not be taken for the end
    // of the course request.
    ASSERT_TRUE(sim->addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/info/uploadDeviceInfo","status":500,"json":{}})"));
    QSignalSpy lists(center->http.getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
    QSignalSpy failures(center->http.getObject(), SIGNAL(sglHttpRequestError(QString, int, QString)));
    login();
    ASSERT_TRUE(waitUntil([&] { return window->studentListWidget()->isVisible(); }));
    StudentSelectListWidget *list = window->studentListWidget();
    QTest::mouseClick(list->row(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !requests(kCourses).isEmpty(); }));
    list->show();
    QTest::mouseClick(list->row(1), Qt::LeftButton);
    // At about 2 s the first upload fails while the first list still has about 2 s to go, so the
    // failure falls between that list's request and its answer.
    ASSERT_TRUE(waitUntil([&] { return failures.size() >= 1; }, 10000));
    // Counts course list answers by path. Uploads and switches finish on the same operator and
    // would spoil a plain count of signals.
    const auto courseLists = [&] {
        int count = 0;
        for (const QList<QVariant> &signal : lists)
            count += signal.at(0).toString() == QLatin1String(kCourses);
        return count;
    };
    // Both lists have come, the late one and the second student's.
    ASSERT_TRUE(waitUntil([&] { return courseLists() == 2 && window->isRequestIdle(); }, 15000)) << courseLists();
    // The silent upload failure must leave no box open, even though the window hears the same
    // error signal as for a failed course list.
    EXPECT_EQ(window->currentMessageBox(), nullptr);
    // One list for each student and no third: the failure caused neither a repeat nor an early
    // request.
    EXPECT_EQ(requests(kCourses).size(), 2);
    EXPECT_EQ(lastBody(kCourses).value("qvzStudentId").toString(), QStringLiteral("30002"));
    EXPECT_FALSE(window->courseMap().contains(QStringLiteral("9301")));
    EXPECT_FALSE(window->courseMap().isEmpty());
}

// "切换账号" hides the window behind the student card; the card's close
// brings the window back with the student it had, and the program goes on.
TEST_F(MainWindowTest, ClosingTheCardOfASwitchReturnsToTheCurrentStudent)
{
    loginAndPick(0);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    const QString student = qApp->property("qvzStudentId").toString();
    // Taken before the card opens and compared at the end, to show that closing it sent neither a
    // switch nor a new course list.
    const int switches = requests(kSwitch).size();
    const int lists = requests(kCourses).size();
    bool cardShown = false;
    bool windowBack = false;
    // The steps end the loop themselves with 1. Another code tells what went wrong: 0 would be the
    // program's own end, 2 a user popup that did not open and 99 the guard's time limit.
    EXPECT_EQ(runMainLoop([&] {
                  TitleWidget *title = window->titleWidget();
                  QTest::mouseClick(title->userButton(), Qt::LeftButton);
                  if (!waitUntil([&] { return title->userPopup()->isVisible(); }))
                      return QCoreApplication::exit(2);
                  QTest::mouseClick(title->userPopup()->changeUserButton(), Qt::LeftButton);
                  StudentSelectListWidget *card = window->studentListWidget();
                  // Both conditions are needed: the card must be up and the window hidden, or the
                  // later return of the window would prove nothing.
                  cardShown = waitUntil([&] { return card->isVisible() && !window->isVisible(); });
                  QTest::mouseClick(card->closeButton(), Qt::LeftButton);
                  windowBack = waitUntil([&] { return window->isVisible() && !card->isVisible(); });
                  // Gives an end of the program that was asked for by the card's close a chance to
                  // take effect before the lambda sets its own exit code.
                  testsupport::processEventsFor(300);
                  QCoreApplication::exit(1);
              }),
              1)
        << "the program ended with the card";
    EXPECT_TRUE(cardShown);
    EXPECT_TRUE(windowBack);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(qApp->property("qvzStudentId").toString(), student);
    EXPECT_EQ(requests(kSwitch).size(), switches) << "no student was switched to";
    EXPECT_EQ(requests(kCourses).size(), lists);
}

// The loading cover lies over the window's page, drawn with the window at
// every size: the page shows darkened through it (a translucent window of
// its own turned opaque black without a compositing window manager).
TEST_F(MainWindowTest, TheLoadingCoverDarkensThePageAtEverySize)
{
    loginAndPick(0);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    // When this variable names a folder, a picture of each size is saved there to look at; unset,
    // it gives an empty string and nothing is written.
    const QString shots = QString::fromLocal8Bit(qgetenv("KWO_SCREENSHOT_DIR"));
    const QSize usual = window->size();
    int shot = 0;
    // The window's usual size was read before the first resize and lies between a smaller and a
    // larger one, so the cover has to follow changes both ways.
    for (const QSize size : {QSize(1024, 718), usual, QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        window->setCoverWidgetVisible(true);
        testsupport::processEventsFor(200);
        CoverWidget *cover = window->coverWidget();
        ASSERT_TRUE(cover->isVisible());
        // The cover must be a child widget, since only then does grabbing the window draw it
        // together with the page below.
        EXPECT_FALSE(cover->isWindow());
        // The cover fills the main stack exactly and leaves the rest of the window free.
        EXPECT_EQ(cover->geometry(), window->mainStack()->geometry());
        const QImage picture = window->grab().toImage();
        // A point 40 across and 80 down from the stack's corner, taken in the window's coordinates
        // because the picture is of the whole window.
        const QPoint corner = window->mainStack()->geometry().topLeft() + QPoint(40, 80);
        const int lightness = picture.pixelColor(corner).lightness();
        // Lightness runs from 0 for black to 255 for white. A value of 150 or less means the cover
        // hides the page, and 245 or more means the page shows through undimmed; a covered page
        // lies between.
        EXPECT_GT(lightness, 150) << "the page is hidden under the cover";
        EXPECT_LT(lightness, 245) << "the page is not covered";
        // With the counter in front the files sort in the order of the loop; the first is
        // cover-1-1024x718.png.
        if (!shots.isEmpty())
            picture.save(shots
                         + QStringLiteral("/cover-%1-%2x%3.png").arg(++shot).arg(size.width()).arg(size.height()));
        // Taken down again so that the next round shows the cover anew at the new size.
        window->setCoverWidgetVisible(false);
    }
}

// The 404 comes on the course list only, after login and student card have worked. OK in the box
// must end the program with code 0, although a request failed.
TEST_F(MainWindowTest, AFailedCourseListShowsTheErrorAndQuitsWithZeroAfterOk)
{
    ASSERT_TRUE(sim->addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/course/v2/all","status":404,"json":{"success":false}})"));
    QString shown;
    QString title;
    // Armed before the loop runs; the box appears and is answered while that loop or a wait inside
    // it is turning.
    answerNextBox(&shown, &title);
    EXPECT_EQ(runMainLoop([this] {
                  login();
                  waitUntil([&] { return window->studentListWidget()->isVisible(); });
                  QTest::mouseClick(window->studentListWidget()->row(0), Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(title, QStringLiteral("接口错误"));
    // The text is the full address, then a colon and the HTTP status, compared whole so that the
    // wording is fixed as well.
    EXPECT_EQ(shown, qstr(sim->url("tav/learning/studentWin/user/course/v2/all")) + QStringLiteral(":errcode ==404"));
}

// A request the school never answers (its connection refused) names the
// network error, not the code 0 of a missing HTTP status.
TEST_F(MainWindowTest, ARefusedConnectionNamesItsNetworkError)
{
    QString shown;
    QString title;
    answerNextBox(&shown, &title);
    EXPECT_EQ(runMainLoop([this] {
                  login();
                  waitUntil([&] { return window->studentListWidget()->isVisible(); });
                  // The server is stopped only once the student card is up, so the login succeeds
                  // and the first request after the pick is the one refused.
                  sim->stop();
                  QTest::mouseClick(window->studentListWidget()->row(0), Qt::LeftButton);
              }),
              0);
    EXPECT_EQ(title, QStringLiteral("接口错误"));
    // Only the end is compared, which leaves open the address in front; the name of the Qt network
    // error takes the place of a status number.
    EXPECT_TRUE(shown.endsWith(QStringLiteral(":网络错误 ==ConnectionRefusedError"))) << shown.toStdString();
}

// The device upload is the exception among the home requests: its failure is kept from the
// student, and the program goes on.
TEST_F(MainWindowTest, AFailedDeviceUploadShowsNothing)
{
    ASSERT_TRUE(sim->addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/info/uploadDeviceInfo","status":404,"json":{}})"));
    loginAndPick(0);
    // The server's record shows that the upload was really made. The 300 ms that follow let its
    // 404 come back before the box is looked for.
    ASSERT_TRUE(waitUntil([&] { return !requests(kDevice).isEmpty(); }, 6000));
    testsupport::processEventsFor(300);
    EXPECT_EQ(window->currentMessageBox(), nullptr);
}

// An empty answer ({} or []) to a home request is no failure the window
// hears of: no "接口错误" box (whose OK would end the program).
TEST_F(MainWindowTest, AnEmptyAnswerToAHomeRequestShowsNoBox)
{
    loginAndPick(0);
    QStringList boxes;
    QTimer poll;
    poll.setInterval(20);
    // Looks for a box every 20 ms and notes its title before putting it away, so that a box seen
    // only briefly still fails the check at the end.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(window->currentMessageBox());
        if (!box || !box->isVisible())
            return;
        boxes << box->windowTitle();
        // Not OK: the program goes on.
        box->done(QMessageBox::Cancel);
    });
    poll.start();
    // This signal shows that the operator did answer the empty body. Without waiting for it, the
    // absence of a box could mean only that nothing had come back yet.
    QSignalSpy failed(center->http.getObject(), SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
    for (const char *body : {"{}", "[]"}) {
        SCOPED_TRACE(body);
        // The body is given as raw text with its content type, so the answer is sent as exactly
        // these two characters.
        const QJsonObject route{{"method", "POST"},
                                {"path", "/tav/learning/studentWin/user/course/getWechatOfficeAccount"},
                                {"body", body},
                                {"contentType", "application/json"}};
        ASSERT_TRUE(sim->addRoute(QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString()));
        // The spy counts over both rounds, so each round waits for one more than it found.
        const int before = failed.size();
        window->getWechatOfficeAccount();
        ASSERT_TRUE(waitUntil([&] { return failed.size() == before + 1; }));
    }
    // Compared with an empty list rather than by size, so that a failure prints the titles of the
    // boxes that appeared.
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(window->currentMessageBox(), nullptr);
}

// The HTTP request itself succeeds here; it is errorCode 1003 in the body that ends the login. The
// box then carries the text for an account used on another device instead of an address and a
// code.
TEST_F(MainWindowTest, AKickOffCodeEndsTheLoginWithItsText)
{
    ASSERT_TRUE(sim->addRoute(
        R"({"method":"POST","path":"/tav/learning/studentWin/user/course/v2/all","json":{"success":false,"errorCode":"1003"}})"));
    QString shown;
    answerNextBox(&shown);
    // OK ends the program.
    EXPECT_EQ(runMainLoop([this] { loginAndPick(0); }), 0);
    EXPECT_EQ(shown, QStringLiteral("当前账号在其他设备上登录,请重新登录"));
}

TEST_F(MainWindowTest, TheNotificationSocketLogsInWithTheUserOfInitUser)
{
    loginAndPick(0);
    // The socket logs in only after further requests, so the case waits for the login's own action
    // name among the messages and not for idle requests.
    ASSERT_TRUE(waitUntil([&] { return sim->websocketMessages().find("action/base/login") != std::string::npos; }));
    const QJsonArray messages = jsonArray(sim->websocketMessages());
    // Each recorded message keeps its content as a string, which has to be parsed a second time to
    // reach the body.
    const QJsonObject login =
        QJsonDocument::fromJson(messages.first().toObject().value("text").toString().toUtf8()).object();
    const QJsonObject body = login.value("body").toObject();
    // The socket's user is 880001, none of the numbers of the account or the student (10086,
    // 777001, 20001, 30001), so a wrong source shows at once.
    EXPECT_EQ(body.value("userId").toString(), QStringLiteral("880001"));
    EXPECT_EQ(body.value("appId").toString(), QStringLiteral("1001"));
    EXPECT_EQ(body.value("userKey").toString(), QStringLiteral("demo-user-key"));
    EXPECT_EQ(lastBody("/interactweb/api/user/initUser").value("qvzStudentId").toString(), QStringLiteral("30001"));
    // initUser goes only after the header was answered.
    EXPECT_LT(seqOf(requests("/tav/learning/studentWin/ws/getAppHeaderForStudent")),
              seqOf(requests("/interactweb/api/user/initUser")));
}

TEST_F(MainWindowTest, AWindowEndedWhileItsUserIsBeingInitialisedLeavesTheNextWindowsLoginItsOwn)
{
    // The first window's initUser is answered late; the window and its
    // requests end before the answer comes.
    ASSERT_TRUE(sim->addRoute(R"({"method":"POST","path":"/interactweb/api/user/initUser","delayMs":800,"times":1)"
                              R"(,"json":{"success":true,"body":{"userId":"880009"}}})"));
    loginAndPick(0);
    // The request has arrived but its answer is held for 800 ms, so the window is closed in the
    // middle of its initialisation.
    ASSERT_TRUE(waitUntil([&] { return !requests("/interactweb/api/user/initUser").isEmpty(); }));
    closeWindow();
    // Empties the record, so that the single initUser request counted at the end can only be the
    // second window's.
    ASSERT_TRUE(sim->clearRequests());

    // The next window's header comes well after that answer would have: an
    // answer of the first window that reached it would open its socket
    // without the header's application and user key.
    ASSERT_TRUE(sim->addRoute(R"({"method":"GET","path":"/tav/learning/studentWin/ws/getAppHeaderForStudent")"
                              R"(,"delayMs":2500,"times":1,"json":{"success":true,"data":{"appId":1001,)"
                              R"("itoken":"demo-itoken","userKey":"demo-user-key"}}})"));
    openWindow();
    loginAndPick(0);
    // The second header alone takes 2500 ms, and initUser and the socket's login follow it, hence
    // the longer limit.
    ASSERT_TRUE(
        waitUntil([&] { return sim->websocketMessages().find("action/base/login") != std::string::npos; }, 10000));
    const QJsonArray messages = jsonArray(sim->websocketMessages());
    const QJsonObject body = QJsonDocument::fromJson(messages.first().toObject().value("text").toString().toUtf8())
                                 .object()
                                 .value("body")
                                 .toObject();
    EXPECT_EQ(body.value("appId").toString(), QStringLiteral("1001"));
    EXPECT_EQ(body.value("userKey").toString(), QStringLiteral("demo-user-key"));
    // The ended window's answer carried 880009; finding it here would mean that the answer had
    // crossed over to the new window.
    EXPECT_EQ(body.value("userId").toString(), QStringLiteral("880001"));
    EXPECT_EQ(requests("/interactweb/api/user/initUser").size(), 1);
}

TEST_F(MainWindowTest, TheMonitorsAskingIsAnsweredWithTheOnlineRecord)
{
    // The hub belongs to the program's shared objects and outlives the window, so the case must
    // take its window out of it again at the end.
    CIPCServer *hub = KWOProgramObjects::ipcServer();
    // The process number in the name keeps test runs that go on at the same time from listening on
    // the same socket.
    const QString name = QStringLiteral("kwo-mainwindow-test-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(hub->startServer(name));
    hub->setTarget(window.get());
    // The window's answer carries this number as its sender, which the record's fromModule of 19
    // checks below.
    hub->setOwnModule(19);
    qApp->setProperty("qvzStudentId", "30001");
    qApp->setProperty("studentName", "林小溪");

    QLocalSocket monitor;
    monitor.connectToServer(CIPCServer::serverPath(name));
    ASSERT_TRUE(monitor.waitForConnected(3000));
    CIPCRecord hello;
    // The first record makes the connection known to the hub as module 18; the case waits for that
    // entry before asking, since the answer is addressed by module number.
    hello.fromModule = 18;
    hello.type = 0;
    monitor.write(hello.serialize());
    monitor.flush();
    ASSERT_TRUE(waitUntil([&] { return hub->modules().contains(18); }));

    // Another module asking gets nothing; the monitor gets the record.
    QCoreApplication::postEvent(window.get(), new MyEvent(17, QString(), QString(), 10002));
    // Asked second on purpose: events posted to one receiver are handled in order, so the other
    // module's question has been dealt with by the time this answer arrives.
    QCoreApplication::postEvent(window.get(), new MyEvent(18, QString(), QString(), 10002));
    QDataStream in(&monitor);
    CIPCRecord::prepare(in);
    CIPCRecord record;
    // A record can come in pieces, so reading is repeated until a whole one is there; the short
    // waitForReadyRead takes in what the socket has received so far.
    ASSERT_TRUE(waitUntil([&] {
        monitor.waitForReadyRead(20);
        return CIPCRecord::read(in, record) == CIPCRecord::ReadResult::Record;
    }));
    EXPECT_EQ(record.fromModule, 19);
    EXPECT_EQ(record.toModule, 18);
    EXPECT_EQ(record.type, 29);
    EXPECT_EQ(record.text2, QStringLiteral("online"));
    // The first text of the record is itself JSON and holds the student's number and name from the
    // application properties set above; the second is the plain word for the state.
    const QJsonObject user = QJsonDocument::fromJson(record.text1.toUtf8()).object();
    EXPECT_EQ(user.value("userId").toString(), QStringLiteral("30001"));
    EXPECT_EQ(user.value("name").toString(), QStringLiteral("林小溪"));
    EXPECT_TRUE(user.value("channel").toString().startsWith("_Stu:"));
    testsupport::processEventsFor(200);
    // After another 200 ms nothing more is waiting, so the two questions led to a single record.
    EXPECT_EQ(monitor.bytesAvailable(), 0);
    // Must come before TearDown destroys the window, or the hub would keep a pointer to a window
    // that is gone.
    hub->setTarget(nullptr);
}

// The main window with the user's runtime folder in a temporary folder of
// its own, so that the program's hub can listen under its real name.
class MainWindowHubTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // A null value means the variable was not set before. TearDown needs the difference, to
        // remove it again instead of leaving it empty.
        savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        const QString runtime = qstr(tmp.file("runtime"));
        QDir().mkpath(runtime);
        // A runtime folder is expected to be open to its owner alone, which mkpath does not see
        // to.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        // The variable has to be in place before the base class builds the window, so that the
        // window and the hub work out the same address.
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The window goes first, while the folder it was built with is still the one in force;
        // only then is the old value put back.
        MainWindowTest::TearDown();
        if (savedRuntimeDir.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntimeDir);
    }
    QByteArray savedRuntimeDir;
};

TEST_F(MainWindowHubTest, TheMonitorIsToldTheAddressTheProgramsHubListensOn)
{
    const QString hubName = QString::fromLatin1(KWOStudentEntry::kHubName);
    CIPCServer hub;
    // Listens under the program's real name, which works beside a running client only because the
    // runtime folder is the test's own.
    ASSERT_TRUE(hub.startServer(hubName));

    const QString argument = window->websocketManager()->monitorArgument();
    // Matches the argument at the start or after a space and takes everything up to the next
    // space, so "a serverName:=/x/y b" gives "/x/y".
    const QRegularExpression addressPattern(QStringLiteral("(?:^| )serverName:=(\\S+)"));
    const QRegularExpressionMatch match = addressPattern.match(argument);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(argument);
    const QString address = match.captured(1);
    // The monitor gets the full path of the socket and not the bare hub name, from which it would
    // have to find the folder itself.
    EXPECT_EQ(address.toStdString(), CIPCServer::serverPath(hubName).toStdString());

    // A companion that connects by the argument is taken in by the hub.
    QLocalSocket monitor;
    monitor.connectToServer(address);
    ASSERT_TRUE(monitor.waitForConnected(3000)) << qPrintable(address);
    CIPCRecord hello;
    hello.fromModule = 18;
    hello.type = 0;
    monitor.write(hello.serialize());
    monitor.flush();
    // The address being equal is not enough: the hello must arrive at this hub and be listed under
    // module 18.
    EXPECT_TRUE(waitUntil([&] { return hub.modules().contains(18); }));
}

// The detector reports by hand here, and its signal reaches the window by a direct call, so the
// pages can be checked without waiting.
TEST_F(MainWindowTest, NetworkStateSwitchesTheCoursePageOnlyOnChanges)
{
    loginAndPick(0);
    center->detector.report(false);
    EXPECT_EQ(window->courseStack()->currentIndex(), 1);
    // Page 1 serves both for an empty list and for a lost network; the picture in the label's
    // style sheet tells which of the two is meant.
    EXPECT_TRUE(window->noCourseLabel()->styleSheet().contains("networkerror.png"));
    EXPECT_FALSE(qApp->property("networkStatus").toBool());
    center->detector.report(true);
    EXPECT_EQ(window->courseStack()->currentIndex(), 0);
    // The page is moved by hand to where a second "online" would visibly move it back if the
    // window acted on it.
    window->courseStack()->setCurrentIndex(1);
    center->detector.report(true);
    EXPECT_EQ(window->courseStack()->currentIndex(), 1) << "a repeated state changes nothing";
}

TEST_F(MainWindowTest, AnSdkKickOffMarksTheExitAsKickedOff)
{
    // The flag is global to the process, so it is cleared before the case, to make the check mean
    // something, and again after it for the cases that follow.
    KWOShutdownState::setKickOffExit(false);
    EXPECT_EQ(runMainLoop([this] { window->slotSDKKickoff(); }), 0);
    EXPECT_TRUE(KWOShutdownState::kickOffExit());
    KWOShutdownState::setKickOffExit(false);
}

} // namespace

TEST_F(MainWindowTest, TheSettingsEntryOpensTheDeviceTestCentredOverTheWindow)
{
    DeviceTestWidget *deviceTest = window->deviceTestWidget();
    ASSERT_NE(deviceTest, nullptr);
    EXPECT_TRUE(deviceTest->isHidden());
    // Without a parent the device test is a window of its own, so its position is measured on the
    // screen and has to be worked out from the main window's corner.
    EXPECT_EQ(deviceTest->parentWidget(), nullptr);
    QSignalSpy dots(window.get(), &MainWindow::addDotSignal);
    // Away from the screen's origin, a position that forgot to add the window's corner would not
    // pass.
    window->move(50, 40);
    window->show();
    window->titleWidget()->settingsPopup()->deviceTestButton()->click();
    EXPECT_TRUE(deviceTest->isVisible());
    const QPoint corner = window->mapToGlobal(QPoint(0, 0));
    // Centres a box of 436 by 577. For a window of 1024 by 718 the offset is (1024 - 436) / 2 =
    // 294 across and (718 - 577) / 2 = 70 down, rounded down.
    EXPECT_EQ(deviceTest->pos(), corner + QPoint((window->width() - 436) / 2, (window->height() - 577) / 2));
    ASSERT_GE(dots.count(), 1);
    // Only the last dot is compared, as other dots may be sent before it.
    EXPECT_EQ(dots.last().at(0).toString(), QStringLiteral("KWOZXJSDZXZB_42"));
}

TEST_F(MainWindowTest, AMutedPlayerWarmsUpTheSoundWithTheCountdownEffect)
{
    // The fixture's window was built without this image folder, so it is replaced; the centre and
    // its operator stay in use for the new one.
    window.reset();
    const QStringList images = QDir::searchPaths(QStringLiteral("imageDir"));
    // The search path needs to be set only while the window is constructed, and the old one is put
    // back right after that.
    QDir::setSearchPaths(QStringLiteral("imageDir"), {QString::fromUtf8(KWO_CLIENT_IMAGES)});
    // Captures from before the new window exists, so that a warm-up message written in its
    // constructor is not missed.
    testsupport::LogCapture log;
    window = std::make_unique<MainWindow>(nullptr, center.get());
    QDir::setSearchPaths(QStringLiteral("imageDir"), images);

    const QString sound = QString::fromUtf8(KWO_CLIENT_IMAGES) + QStringLiteral("/audio/from321.wav");
    ASSERT_TRUE(QFile::exists(sound)) << "the generated sound is missing";
    QMediaPlayer *warmUp = nullptr;
    // The player is found by the file it was given, since the window may own other players too.
    for (QMediaPlayer *player : window->findChildren<QMediaPlayer *>())
        if (player->media().request().url() == QUrl::fromLocalFile(sound))
            warmUp = player;
    ASSERT_NE(warmUp, nullptr) << "no player of the countdown sound";
    EXPECT_TRUE(warmUp->isMuted());
    // Asked to play: it plays, or, without a sound backend or device, says
    // why once in the log and stays.
    const QPointer<QMediaPlayer> alive = warmUp;
    // Any of three ends will do: the player has already removed itself, it is playing, or the log
    // says why it cannot. The guarded pointer turns null on removal, so it is tested before use.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !alive || alive->state() == QMediaPlayer::PlayingState
                   || log.count(QStringLiteral("sound warm-up")) > 0;
        },
        10000));
    // A player that did not start must have logged its reason exactly once; the extra 300 ms would
    // bring a repeated message to light.
    if (alive && alive->state() != QMediaPlayer::PlayingState) {
        QTest::qWait(300);
        EXPECT_EQ(log.count(QStringLiteral("sound warm-up")), 1) << log.text().toStdString();
    } else {
        // A player that played removes itself when the sound has ended.
        EXPECT_TRUE(waitUntil([&] { return !alive; }, 20000));
    }
}
