// The bottom bar against the local school server: the server time through
// the SDK bridge, the picture's upload to the storage service and the marker
// request through the network centre. The process runs from a program folder
// of its own, whose version.ini and RyCommon.ini point at the server.
#include "chat/AChatOperateWidget.h"
#include "lesson/KWOOpenGLWidget.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "classroom/LivingVolume.h"
#include "services/KWOSchoolApiHeader.h"

#include "HostedHttpOperator.h"
#include "JsonQuoted.h"
#include "LogCapture.h"
#include "OwnProgramFolder.h"
#include "QtTestHelpers.h"
#include "SchoolAnswerOutcomes.h"
#include "SchoolSim.h"
#include "TempDir.h"

#include "widgets/ASlider.h"
#include "widgets/AToolTipWithTriangle.h"
#include <calyx/CSDKManager.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <trellis/PopupBtn.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using testsupport::jsonArray;
using testsupport::jsonObject;
using testsupport::qstr;
using testsupport::waitUntil;

namespace {

// Kept with its leading slash, as the server records it; the HTTP operator is asked for the same
// path without it, through mid(1).
const std::string kMarkerPath = "/tav/learning/studentWin/user/live/marker/save";
// One server for the whole suite. Routes and requests are reset for each case, but uploads pile
// up, so tests compare them with a count taken at their start.
std::unique_ptr<testsupport::SchoolSim> g_sim;

// data is raw JSON placed into the answer, for example {"time":1700000000123}. A delay of 0 leaves
// the field out.
std::string timeRoute(const std::string &data, int delayMs = 0)
{
    return R"({"method":"GET","path":"/system/time",)"
           + (delayMs ? "\"delayMs\":" + std::to_string(delayMs) + "," : std::string())
           + R"("json":{"success":true,"code":200,"message":"","data":)" + data + "}}";
}

// hold: the name under which the server keeps the answer back until the
// test releases it (none: answered at once).
std::string markerRoute(const std::string &reply, const std::string &hold = {})
{
    return R"({"method":"POST","path":")" + kMarkerPath + "\","
           + (hold.empty() ? std::string() : "\"hold\":" + testsupport::jsonQuoted(hold) + ",") + "\"json\":" + reply
           + "}";
}

// A live room with its bottom bar and the tile whose picture is marked.
class MarkingRoom : public ::testing::Test
{
protected:
    // The server starts first because its port goes into both ini files, which must be written
    // before a room is made. The guard keeps a running server, so the addresses in the files stay
    // valid if the suite is set up again.
    static void SetUpTestSuite()
    {
        if (g_sim)
            return;
        g_sim = std::make_unique<testsupport::SchoolSim>();
        ASSERT_TRUE(g_sim->ok());
        const std::string folder = calyxtest::programFolder();
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        const std::string base = g_sim->baseUrl();
        // The stream is a temporary, so the file is closed and complete at the end of the
        // statement.
        std::ofstream(folder + "/version.ini")
            << "[Host]\ncloudHost=" << base << "\nresHost=" << base << "\n[Header]\ntokenHeader=token\n";
        std::ofstream(folder + "/RyCommon.ini") << "[Profile]\nHost=http://127.0.0.1:" << g_sim->port() << "\n";
    }

    // Some tests call this again for each row of their table, so it must put back whatever a row
    // may change: the routes, the recorded requests, the properties and the room. The temporary
    // folder stays the same between such calls.
    void SetUp() override
    {
        ASSERT_TRUE(g_sim->resetRoutes());
        ASSERT_TRUE(g_sim->addRoute(timeRoute("{\"time\":1700000000123}")));
        ASSERT_TRUE(g_sim->clearRequests());
        QDir().mkpath(qstr(dir.file("resDir")));
        QDir().mkpath(qstr(dir.file("config")));
        QDir::setSearchPaths("resDir", {qstr(dir.file("resDir"))});
        QDir::setSearchPaths("configDir", {qstr(dir.file("config"))});
        // networkStatus and teacherClassOn have to be true for a marking to start. Most of the
        // others return as fields of the marker request, so their values are distinct enough to
        // tell a mix-up.
        const std::pair<const char *, QVariant> properties[] = {
            {"networkStatus", true}, {"teacherClassOn", true}, {"token", "tok-1"},     {"userId", "u-1"},
            {"deviceId", "dev-1"},   {"courseId", "c-1"},      {"diyLessonId", "d-1"}, {"qvzStudentId", "s-1"},
            {"classId", "k-1"},      {"lessonId", "l-1"},      {"roomId", "880001"},   {"parentRoomId", "770001"},
            {"teacherId", "t-1"},    {"courseTypeFlag", "1"},  {"subjectId", "2"},     {"gradeId", "7"}};
        for (const auto &p : properties)
            qApp->setProperty(p.first, p.second);
        makeRoom();
    }

    // The room goes first, while the search paths still resolve. tile and bar are its children and
    // point nowhere until makeRoom runs again. A second call is fine, as the room is then already
    // empty.
    void TearDown() override
    {
        room.reset();
        QDir::setSearchPaths("resDir", {});
        QDir::setSearchPaths("configDir", {});
    }

    // Also replaces a room that still exists: the assignment deletes the old one together with its
    // tile and bar. The connection lets the bar ask for a picture and the tile save it; without it
    // no marking could get past that step.
    void makeRoom()
    {
        room = std::make_unique<QWidget>();
        room->resize(1220, 718);
        tile = new KWOOpenGLWidget(room.get());
        tile->resize(904, 678);
        bar = new LivingRoomBottomWidget(room.get());
        bar->setupUi(true);
        bar->setGeometry(0, 618, 904, 60);
        QObject::connect(bar, &LivingRoomBottomWidget::signalSaveMarkImage, tile, &KWOOpenGLWidget::saveImage);
        room->show();
    }

    // One and a half bytes per pixel, the size of a 4:2:0 frame: 64 * 48 = 3072 bytes of
    // brightness and 1536 of colour, all at the middle value 128.
    void feedFrame()
    {
        std::vector<uchar> frame(64 * 48 * 3 / 2, 128);
        tile->slotReceiveVideoData(frame.data(), 64, 48);
    }

    QString tip() const { return bar->markTip()->text(); }
    QJsonArray markerRequests() const { return jsonArray(g_sim->requests(kMarkerPath)); }
    QJsonArray timeRequests() const { return jsonArray(g_sim->requests("/system/time")); }
    int uploads() const { return jsonArray(g_sim->uploads()).size(); }
    // The picture is named after the server time, so a test that sets the time knows the file to
    // look for.
    QString picture(const char *time) const { return qstr(dir.file("resDir")) + "/" + time + "mark.png"; }
    // The five seconds after an accepted click are over.
    void clickLockOver()
    {
        // Restarts the running lock with 1 ms instead of waiting five seconds. This also changes
        // the timer's interval, so a check of the 5000 has to come before.
        bar->clickTimer()->start(1);
        ASSERT_TRUE(waitUntil([&] { return !bar->clickTimer()->isActive(); }, 2000));
    }

    testsupport::TempDir dir;
    std::unique_ptr<QWidget> room;
    KWOOpenGLWidget *tile = nullptr;
    LivingRoomBottomWidget *bar = nullptr;
};

TEST_F(MarkingRoom, MarksTheMomentWithItsPictureOnTheSchoolServer)
{
    // The server is the suite's: what earlier cases stored stays there.
    const int uploadsBefore = uploads();
    feedFrame();
    QSignalSpy dots(bar, &LivingRoomBottomWidget::sigAddDot);
    // Read before clickLockOver is first used, since that overwrites the interval.
    EXPECT_EQ(bar->clickTimer()->interval(), 5000);
    bar->markButton()->click();
    // A second click at once is refused; the first marking goes on.
    bar->markButton()->click();
    EXPECT_EQ(tip(), "5秒内不要频繁点击,请稍后再试");
    // The request arriving at the server is not yet the end of the marking: the bar still has to
    // hear the answer, which the next wait covers.
    ASSERT_TRUE(waitUntil([&] { return markerRequests().size() == 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return !bar->isUploading(); }, 10000));

    EXPECT_TRUE(QFile::exists(picture("1700000000123")));
    const QJsonArray stored = jsonArray(g_sim->uploads());
    ASSERT_EQ(stored.size(), uploadsBefore + 1);
    // The uploads are in order of arrival, so the index of the old count is the new picture.
    const QJsonObject upload = stored.at(uploadsBefore).toObject();
    EXPECT_EQ(upload.value("filename").toString(), "1700000000123mark.png");
    const QJsonObject request = markerRequests().at(0).toObject();
    EXPECT_EQ(request.value("headers").toObject().value("token").toString(), "tok-1");
    const QJsonObject body = jsonObject(request.value("body").toString().toStdString());
    const std::pair<const char *, QString> fields[] = {{"courseId", "c-1"},
                                                       {"diyLessonId", "d-1"},
                                                       {"studentId", "s-1"},
                                                       {"classId", "k-1"},
                                                       {"lessonId", "l-1"},
                                                       {"roomId", "880001"},
                                                       {"parentRoomId", "770001"},
                                                       {"teacherId", "t-1"},
                                                       {"courseType", "1"},
                                                       {"subjectId", "2"},
                                                       {"gradeId", "7"},
                                                       {"imageUrl", upload.value("url").toString()},
                                                       {"markerTimePoint", "1700000000123"}};
    // The size rules out extra fields, which the loop over the expected ones would not notice.
    EXPECT_EQ(body.size(), int(std::size(fields)));
    for (const auto &f : fields)
        EXPECT_EQ(body.value(f.first).toString(), f.second) << f.first;
    // Entry 11 is imageUrl. Two missing addresses would compare as equal in the loop, so it is
    // checked that there is one.
    EXPECT_FALSE(fields[11].second.isEmpty());
    // Success adds nothing to the tip shown when the picture was taken.
    EXPECT_EQ(tip(), "已标记");
    // Two clicks, two reports: the click refused by the five-second lock is reported as well.
    ASSERT_EQ(dots.count(), 2);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_113");
    EXPECT_EQ(dots.at(0).at(1).toString(), R"({"courseId":"c-1","diyLessonId":"d-1","qvzStudentId":"s-1"})");

    // The lesson's markers are used up.
    clickLockOver();
    // The fail code 720000 brings a tip of its own, about the lesson's limit, in place of the
    // general failure tip.
    ASSERT_TRUE(
        g_sim->addRoute(markerRoute(R"({"success":false,"code":0,"failCode":"720000","message":"full","data":{}})")));
    bar->markButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tip() == "本讲标记数已达上限,标记失败"; }, 20000));
    EXPECT_FALSE(bar->isUploading());

    // A click after five seconds while the marker is still on its way.
    clickLockOver();
    ASSERT_TRUE(g_sim->addRoute(markerRoute(R"({"success":true,"code":0,"data":{}})", "on its way")));
    // Forgets the two earlier marker requests, so that the count at the end covers just the held
    // one and a possible extra.
    g_sim->clearRequests();
    bar->markButton()->click();
    // The tip appears once the picture is taken, while the server still holds the marker's answer
    // back.
    ASSERT_TRUE(waitUntil([&] { return bar->isUploading() && tip() == "已标记"; }, 20000));
    // With the time lock gone, the refusal of the next click can only come from the unfinished
    // upload, which has its own tip.
    clickLockOver();
    bar->markButton()->click();
    EXPECT_EQ(tip(), "标记上传中,请稍后再试");
    ASSERT_TRUE(g_sim->release("on its way"));
    ASSERT_TRUE(waitUntil([&] { return !bar->isUploading(); }, 20000));
    // Still one: the refused click was not queued up to be sent after the release.
    EXPECT_EQ(markerRequests().size(), 1);
}

TEST_F(MarkingRoom, RefusedMarkingsSendNothingAndSayWhy)
{
    // The server is the suite's: what earlier cases stored stays there.
    const int uploadsBefore = uploads();
    struct Case
    {
        const char *name;
        // Runs after SetUp and the frame, so it spoils one condition of a room that could
        // otherwise mark.
        std::function<void()> arrange;
        QString tip;
        // Whether the click is reported through sigAddDot. A teacher who is not in class stops it
        // before the report, a missing network only after it.
        bool dot;
        bool asksTime;
        int timeAnswers; // the bridge's, and the test's own
    };
    // In the row with "../x" the test answers from within the click, before the server does, which
    // makes two answers. The time becomes part of a file name, so a text that is no number has to
    // end the marking before anything is written.
    const Case cases[] = {
        {"teacher not in class", [] { qApp->setProperty("teacherClassOn", false); }, "主讲上课才可以标记", false, false,
         0},
        {"network down", [] { qApp->setProperty("networkStatus", false); }, "标记失败", true, false, 0},
        {"a time that is no number",
         [this] {
             // Answered before the server's own answer arrives.
             QObject::connect(bar->markButton(), &QPushButton::clicked, bar,
                              [] { emit CSDKManager::GetSDKManagerInst()->sigServerTime("../x"); });
         },
         "标记失败", true, true, 2},
        {"no server time",
         [] {
             // A refused time request still emits sigServerTime once, and that answer is what ends
             // the marking with a failure tip. ASSERT_TRUE leaves only this lambda.
             ASSERT_TRUE(g_sim->addRoute(
                 R"({"method":"GET","path":"/system/time","json":{"success":false,"code":500,"message":"refused"}})"));
         },
         "标记失败", true, true, 1},
        {"no picture", [this] { tile->setVideoUser(nullptr); }, "标记失败", true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand on top of the framework's own call, so that each row gets a new room and
        // restored properties.
        SetUp();
        feedFrame();
        c.arrange();
        QSignalSpy dots(bar, &LivingRoomBottomWidget::sigAddDot);
        QSignalSpy answers(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigServerTime);
        bar->markButton()->click();
        ASSERT_TRUE(waitUntil([&] { return tip() == c.tip; }, 20000));
        // Every answer of the bridge is in before the next case asks again.
        ASSERT_TRUE(waitUntil([&] { return answers.count() == c.timeAnswers; }, 20000));
        EXPECT_TRUE(bar->markTip()->isVisible());
        EXPECT_EQ(dots.count(), c.dot ? 1 : 0);
        EXPECT_FALSE(bar->isUploading());
        // Shows how far the click got: the first two rows are refused before the bridge is asked
        // for the time.
        EXPECT_EQ(timeRequests().isEmpty(), !c.asksTime);
        // The folder is shared by the rows, so a picture left by one of them would also fail the
        // rows after it.
        EXPECT_TRUE(QDir(qstr(dir.file("resDir"))).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(markerRequests().isEmpty());
        TearDown();
    }
    EXPECT_EQ(uploads(), uploadsBefore);
}

TEST_F(MarkingRoom, ARoomClosedDuringAMarkingEndsItQuietly)
{
    feedFrame();
    // Closed while the server time is awaited.
    ASSERT_TRUE(g_sim->addRoute(timeRoute("{\"time\":1700000000200}", 300)));
    // Watches the SDK manager and not the bar, because the bar is gone when the answer comes.
    QSignalSpy time(CSDKManager::GetSDKManagerInst(), &CSDKManager::sigServerTime);
    bar->markButton()->click();
    room.reset();
    ASSERT_TRUE(waitUntil([&] { return time.count() == 1; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(picture("1700000000200")));

    // Closed while the marker request is under way.
    makeRoom();
    feedFrame();
    ASSERT_TRUE(g_sim->addRoute(timeRoute("{\"time\":1700000000300}")));
    ASSERT_TRUE(g_sim->addRoute(markerRoute(R"({"success":true,"code":0,"data":{}})", "under way")));
    const int stored = uploads();
    bar->markButton()->click();
    // The upload comes before the marker request, and that request's answer is held. Closing the
    // room after the upload therefore catches the marking in its last stage.
    ASSERT_TRUE(waitUntil([&] { return uploads() == stored + 1; }, 20000));
    room.reset();
    ASSERT_TRUE(g_sim->release("under way"));
    // Time for the released answer to arrive with the bar already deleted; a callback that still
    // used the bar would run here.
    testsupport::processEventsFor(600);

    // The next room marks as before.
    makeRoom();
    feedFrame();
    bar->markButton()->click();
    // The tip alone would appear while the marker is still being saved, so the wait also asks for
    // the end of the upload.
    ASSERT_TRUE(waitUntil([&] { return tip() == "已标记" && !bar->isUploading(); }, 20000));
}

TEST_F(MarkingRoom, VolumeFollowsTheSliderAndTheMarkTipShowsOncePerInstallation)
{
    // One part of the slider turns transparent at each end: add-page at 0 and sub-page at 100. In
    // between both are coloured.
    const struct
    {
        int value;
        const char *addPage, *subPage;
    } looks[] = {{0, "transparent", "rgba(196, 196, 196, 0.5)"},
                 {50, "#FFFFFF", "rgba(196, 196, 196, 0.5)"},
                 {100, "#FFFFFF", "transparent"}};
    testsupport::LogCapture log;
    emit bar->volumeButton()->clicked();
    LivingVolume *popup = bar->volumePopup();
    ASSERT_TRUE(popup->isVisible());
    // The popup sits 14 pixels above the button, measured in global coordinates.
    EXPECT_EQ(popup->y(), bar->volumeButton()->mapToGlobal(QPoint(0, 0)).y() - popup->height() - 14);
    for (const auto &look : looks) {
        SCOPED_TRACE(look.value);
        // Moves to another value first, so that setting the wanted one is a real change even if
        // the slider already stood there. For 0 the detour is 1, otherwise 0.
        popup->setVolume(look.value == 0 ? 1 : 0);
        popup->setVolume(look.value);
        const QString style = popup->slider()->styleSheet();
        EXPECT_TRUE(style.contains(QString("add-page:vertical{background-color:%1;").arg(look.addPage)));
        EXPECT_TRUE(style.contains(QString("sub-page:vertical{background-color:%1;").arg(look.subPage)));
        // The log line shows that the value reached the SDK manager and did not just change the
        // slider's look.
        EXPECT_TRUE(log.has(QString("CSDKManager::SetPlaybackDeviceVolume %1").arg(look.value)));
    }

    // The first switch-on with the teacher in class shows the tip, once.
    bar->setMarkEnabled(true);
    EXPECT_TRUE(bar->markTip()->isVisible());
    EXPECT_EQ(tip(), "点击标记重点、难点、疑点,可在回放中查看");
    EXPECT_EQ(bar->barOpacity(), 1.0);
    // Reads the file itself: the flag has to be on disk, because the new room further down knows
    // about the tip only from there.
    QSettings settings(qstr(dir.file("config/kwoStudentConfig.ini")), QSettings::IniFormat);
    EXPECT_TRUE(settings.value("MarkToast/firstShow").toBool());
    bar->setMarkEnabled(false);
    EXPECT_FALSE(bar->markTip()->isVisible());
    EXPECT_DOUBLE_EQ(bar->barOpacity(), 0.2);
    bar->setMarkEnabled(true);
    EXPECT_FALSE(bar->markTip()->isVisible());
    // A later run of the same installation shows no tip.
    makeRoom();
    bar->setMarkEnabled(true);
    EXPECT_FALSE(bar->markTip()->isVisible());

    // Only lessons of the marking kind show the mark button.
    qApp->setProperty("courseTypeFlag", "0");
    bar->setMarkEnabled(true);
    EXPECT_TRUE(bar->markButton()->isHidden());
    bar->setMarkEnabled(false);
    EXPECT_TRUE(bar->markButton()->isHidden());
    qApp->setProperty("courseTypeFlag", "1");
    bar->setMarkEnabled(false);
    EXPECT_FALSE(bar->markButton()->isHidden());

    // The stand layouts' bar carries the chat input, the sit layouts' not.
    EXPECT_EQ(bar->getChatOperateWidget(), nullptr);
    // Lives on the stack although it has a parent: it is destroyed before the room and takes
    // itself off the room's children.
    LivingRoomBottomWidget stand(room.get());
    stand.setupUi(false);
    ASSERT_NE(stand.getChatOperateWidget(), nullptr);
    EXPECT_EQ(stand.getChatOperateWidget()->mode(), 0);
    EXPECT_EQ(stand.getChatOperateWidget()->width(), 337);
}

// A course that hides the mark button shows no tip pointing at it, and the
// first switch-on in a course that shows it still brings the tip; while the
// tools hide, the stand layouts' chat input keeps its full look.
TEST_F(MarkingRoom, NoTipForAHiddenMarkButtonAndTheChatInputNeverFades)
{
    qApp->setProperty("courseTypeFlag", "0");
    // This switch-on must not use up the one showing of the tip, which the second half of the test
    // then expects.
    bar->setMarkEnabled(true);
    EXPECT_TRUE(bar->markButton()->isHidden());
    EXPECT_FALSE(bar->markTip()->isVisible());
    qApp->setProperty("courseTypeFlag", "1");
    bar->setMarkEnabled(true);
    EXPECT_TRUE(bar->markTip()->isVisible()) << "the tip is still owed where the button shows";

    LivingRoomBottomWidget stand(room.get());
    stand.setupUi(false);
    stand.setGeometry(0, 618, 904, 60);
    stand.show();
    stand.setMarkEnabled(false);
    EXPECT_DOUBLE_EQ(stand.barOpacity(), 0.2);
    // A graphics effect on a parent is drawn over its children too, so the whole chain up to the
    // window is checked and not just the input itself.
    for (QWidget *w = stand.getChatOperateWidget(); w; w = w->parentWidget())
        EXPECT_EQ(w->graphicsEffect(), nullptr) << w->metaObject()->className() << " fades the chat input";
    stand.setMarkEnabled(true);
    EXPECT_DOUBLE_EQ(stand.barOpacity(), 1.0);
}

} // namespace

// The mark button beside the volume button shows its picture over the room
// (a white mark on a round light backing), not a blank default button.
TEST_F(MarkingRoom, TheMarkButtonShowsItsPicture)
{
    // A dark background makes the light picture measurable: #1E1E1E has a grey value of 30, well
    // below both limits used further down.
    QPalette dark = room->palette();
    dark.setColor(QPalette::Window, QColor("#1E1E1E"));
    room->setPalette(dark);
    room->setAutoFillBackground(true);
    QApplication::processEvents();
    QPushButton *mark = bar->findChild<QPushButton *>(QStringLiteral("bottomMarkBtn"));
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->size(), QSize(40, 40));
    // The picture is as large as the button, so it is shown without scaling.
    EXPECT_EQ(QImage(QStringLiteral("imageDir:/bottombar/bottomMark.png")).size(), QSize(40, 40));

    const QDir shots(QString::fromUtf8(KWO_CLASSROOM_SCREENSHOTS));
    QDir().mkpath(shots.path());
    room->grab(bar->geometry()).save(shots.filePath(QStringLiteral("bottomBarMark.png")));
    // Grabbed through the room and not from the button, so that the room's background shows
    // wherever the picture is transparent.
    const QImage picture = room->grab(QRect(mark->mapTo(room.get(), QPoint()), mark->size())).toImage();
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            light += qGray(picture.pixel(x, y)) > 160 ? 1 : 0;
    // A share and not a count, so that it holds for any pixel ratio of the screen. For a grab of
    // 40 x 40 = 1600 pixels the limits are 48 and 800 light ones.
    const double share = double(light) / (picture.width() * picture.height());
    EXPECT_GT(share, 0.03) << "no mark drawn on the button";
    EXPECT_LT(share, 0.5) << "a blank light square instead of the mark's picture";
    // Its corners are the room's dark background: the round picture, not a square.
    EXPECT_LT(qGray(picture.pixel(1, 1)), 80);
    EXPECT_LT(qGray(picture.pixel(picture.width() - 2, picture.height() - 2)), 80);
}

// The marker save against every outcome of its own request and of another
// request on its path: the tip at the mark button says what became of it.
TEST_F(MarkingRoom, HearsEveryOutcomeOfItsOwnSaveAndNothingOfAnother)
{
    using testsupport::Outcome;
    // Wraps the network centre's operator and sends its requests to the local server. It also
    // remembers the last request id for a path, by which the test tells the bar's save from other
    // requests.
    HostedHttpOperator http(KWONetworkCenter::getInstance()->getIKWOHttpOperator(), qstr(g_sim->url("/")));
    QObject *operatorObject = http.getObject();
    const QString path = QString::fromStdString(kMarkerPath);
    const std::string held = R"({"success":true,"code":0,"data":{}})";
    const auto ended = testsupport::hasEnded;
    for (Outcome outcome : testsupport::kAllOutcomes) {
        SCOPED_TRACE(testsupport::outcomeName(outcome));
        SetUp();
        // The first four outcomes are answered at once by the server. The others keep the save
        // open, so that something else can happen while it waits.
        switch (outcome) {
        case Outcome::OwnAnswer:
            ASSERT_TRUE(g_sim->addRoute(markerRoute(held)));
            break;
        case Outcome::OwnFailure:
            ASSERT_TRUE(g_sim->addRoute(R"({"method":"POST","path":")" + kMarkerPath
                                        + R"(","status":500,"json":{"success":false}})"));
            break;
        case Outcome::OwnEmptyAnswer:
            ASSERT_TRUE(g_sim->addRoute(markerRoute("{}")));
            break;
        case Outcome::OwnWrongShape:
            ASSERT_TRUE(
                g_sim->addRoute(R"({"method":"POST","path":")" + kMarkerPath + R"(","body":"<html>busy</html>"})"));
            break;
        default:
            // Kept back until the row has looked, under the row's own name.
            ASSERT_TRUE(g_sim->addRoute(markerRoute(held, testsupport::outcomeName(outcome))));
            break;
        }
        // Set again in each row, because SetUp has made a new bar.
        bar->setHttpOperator(&http);
        QSignalSpy finished(operatorObject, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        QSignalSpy failed(operatorObject, SIGNAL(sglHttpRequestFailed(int, QString, int, QString)));
        // Earlier rows have used the same path, so the save is recognised by an id that differs
        // from this one.
        const int before = http.lastRequestId(path.mid(1));
        feedFrame();
        bar->markButton()->click();
        // The save is posted only after the server time and the upload, so the id changes some
        // time after the click.
        ASSERT_TRUE(waitUntil([&] { return http.lastRequestId(path.mid(1)) != before; }, 20000));
        const int own = http.lastRequestId(path.mid(1));
        const auto other = [&](const std::string &reply) {
            // bodyHas limits this route to bodies that carry otherRequest. The request shares the
            // path with the bar's save, yet the held answer of the save is not touched.
            ASSERT_TRUE(g_sim->addRoute(R"({"method":"POST","path":")" + kMarkerPath
                                        + R"(","bodyHas":{"otherRequest":1},)" + reply + "}"));
            const int id = http.post(KWOSchoolApiHeader::make(), QJsonObject{{"otherRequest", 1}}, path.mid(1),
                                     QString());
            // Returns once the other request has ended, so a bar that wrongly reacted to it would
            // have done so by the time the tip is read.
            ASSERT_TRUE(waitUntil([&] { return ended(finished, failed, id); }));
        };
        switch (outcome) {
        case Outcome::OwnTimeOut:
            // Raises the operator's two time-out signals by name instead of waiting for a real
            // one. One carries just the path, the other also the id of the save.
            QMetaObject::invokeMethod(operatorObject, "sglhttptimeout", Q_ARG(QString, path));
            QMetaObject::invokeMethod(operatorObject, "sglHttpRequestTimedOut", Q_ARG(int, own), Q_ARG(QString, path));
            break;
        case Outcome::OtherAnswer:
            other(R"("json":{"success":true,"code":0,"data":{}})");
            break;
        case Outcome::OtherFailure:
            other(R"("status":500,"json":{"success":false})");
            break;
        case Outcome::AnswerAfterClose:
            room.reset();
            break;
        default:
            // The tip may be read only after the operator has reported the end of the save.
            ASSERT_TRUE(waitUntil([&] { return ended(finished, failed, own); }));
            break;
        }
        if (outcome != Outcome::AnswerAfterClose) {
            // A hidden tip counts as empty text, so a message that is set but not shown does not
            // pass.
            const QString seen = QString("tip '%1', saving %2")
                                     .arg(bar->markTip()->isVisible() ? tip() : QString())
                                     .arg(bar->isUploading());
            // Holds for another request's answer or failure: the bar's own save is still open, so
            // it keeps its tip and stays busy.
            QString expected = "tip '已标记', saving 1";
            if (outcome == Outcome::OwnAnswer)
                expected = "tip '已标记', saving 0";
            else if (testsupport::isOwnFailure(outcome))
                expected = "tip '标记失败', saving 0";
            EXPECT_EQ(seen.toStdString(), expected.toStdString());
        }
        // The row's own save ends before the next row begins.
        ASSERT_TRUE(g_sim->release(testsupport::outcomeName(outcome)));
        ASSERT_TRUE(waitUntil([&] { return ended(finished, failed, own); }));
        // Lets the remaining events of this row run before its room is taken down.
        testsupport::processEventsFor(50);
        TearDown();
    }
}
