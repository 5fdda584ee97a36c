// The classroom window with a real live lesson controller whose requests go
// to the local school server (no SDK session): the layout choice, the entry
// geometry, the title's idle hiding, the definition choice outside a class,
// the leave through its confirmation, the teacher's first frame and the
// pop-up clean-up.
#include "livingroom/LivingRoom.h"

#include "classroom/ClassroomCards.h"
#include "livingroom/LiveBoards.h"
#include "widgets/AMaskPopWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "rooms/CartoonRoom.h"
#include "widgets/AToastWidget.h"
#include "HostedHttpOperator.h"
#include "interactions/InteractQuestionWidget.h"
#include "rooms/LiveRoomLayout.h"
#include "LogCapture.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "chat/AChatListWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"
#include "TempDir.h"
#include "XvfbServer.h"
#include "interactions/VoteResultWidget.h"

#include <trellis/AColorRadiusButton.h>

#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Places the pop-ups that the interaction handlers create, so that the
// clean-up can be shown without those handlers.
class LivingRoomTestAccess
{
public:
    // Writes straight into the objects behind m_boards and m_cards: the sign-in goes to the
    // boards, the other three to the cards. closeAllInteractWidgets then meets the pop-ups in the
    // same members it would after real interactions.
    static void place(LivingRoom &w, SignInWidget *signIn, ARedPacketWidget *redPacket, VoteResultWidget *vote,
                      NormalAnswerWidget *answer)
    {
        w.m_boards->m_signIn = signIn;
        w.m_cards->m_redPacket = redPacket;
        w.m_cards->m_voteResult = vote;
        w.m_cards->m_answer = answer;
    }
    // Emits the title's own signal, so the choice travels through the window's real connection
    // instead of a direct slot call. Callers read the toast straight after this, so the handling
    // has to run within the emit.
    static void changeDefinition(LivingRoom &w, Definition_Type type, const QString &name)
    {
        emit w.m_title->sigVideoDefinitionChanged(type, name);
    }
    // Runs the restore at once, without enterLivingRoom and its delay, so a test can set up state
    // just before it and check the result on the next line.
    static void restoreNow(LivingRoom &w) { w.showLivingRoom(); }
};

namespace {

using testsupport::waitUntil;

// Gives a rectangle a readable form for failure messages: QRect(243, 135, 1434, 810) becomes
// "243,135 1434x810". It returns std::string because that streams directly into a gtest message.
std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The folder the tests leave their pictures in.
QString screenshotFolder()
{
    // The folder is a macro fixed at build time. mkpath creates missing parents as well and
    // accepts a folder that already exists, so each test may call this without caring which one
    // runs first.
    const QString folder = QString::fromUtf8(KWO_LIVING_ROOM_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

// Dynamic properties live on the application object, which outlasts every fixture. TearDown sets
// each name here to an invalid QVariant, which removes the property. A new property that the
// window, the controller or a test sets belongs in this list, or its value leaks into the next
// test; one set by a single test may also be cleared there, as scaleFactor is.
const char *const kProperties[] = {"ryId",
                                   "qvzStudentId",
                                   "studentName",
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
                                   "teacherRoomId",
                                   "assistantRoomId",
                                   "classId",
                                   "lessonId",
                                   "tutorId",
                                   "teacherId",
                                   "studentShowName",
                                   "lectureId",
                                   "userId",
                                   "courseTypeFlag",
                                   "lectureType",
                                   "lecturePackageId",
                                   "lessonName",
                                   "teacherClassOn",
                                   "isHideTitle",
                                   "chatEditFocusIn",
                                   "lessonGoldNum",
                                   "linkmicLogId",
                                   "linkmicStudentId",
                                   "teacherName",
                                   "tutorName",
                                   "className"};

// Common prefix of the school server's paths. postRoute and requestsTo both put it in front, so
// tests name just the part behind it and a route and its request count cannot drift apart.
const QString kBase = QStringLiteral("/tav/learning/studentWin/");

// Builds the one-line JSON description of a route that SchoolSim::addRoute takes: a POST to the
// path below kBase is answered with the given JSON.
std::string postRoute(const std::string &path, const QJsonObject &json)
{
    const QJsonObject route{{"method", "POST"}, {"path", kBase + QString::fromStdString(path)}, {"json", json}};
    return QJsonDocument(route).toJson(QJsonDocument::Compact).toStdString();
}

// One lesson as the school server describes it.
struct Lesson
{
    // Tests fill this struct by position, as in {303, 0, 1, false, true, false, 8}, so the order
    // of the members must stay and new ones belong at the end. In a live lesson of the lecturer
    // room, 303 gives the stand layout, 302 the sit layout and 306 the group class.
    int liveMode = 303;
    int cartoon = 0;
    int switchStream = 1; // the property roomType: 1 lecturer room, 2 assistant room
    // Not part of either reply: it makes open() answer on the lecture path instead of the init
    // path and add the lecture's data to the request.
    bool recorded = false;
    bool classLive = true;
    bool roomMuted = false;
    // The value 8 marks a special course, for which the window also asks for the special student
    // list.
    int courseType = 1;
};

// The ids here come back all over the tests: teacher 501 is the stream user "tav_t_501", userFlag
// "tav_s_7" is the local student, and diyLessonId 4141 is expected as the string "4141" in the
// leave event. Change them here and those expectations have to follow.
QJsonObject paramsReply(const Lesson &l)
{
    const QJsonObject lesson{{"classId", 31},
                             {"lessonId", 41},
                             {"diyLessonId", 4141},
                             {"liveMode", l.liveMode},
                             {"liveCartoonMode", l.cartoon},
                             {"courseType", l.courseType},
                             {"welcomeTip", "欢迎来到<b>课堂</b>"},
                             {"learningClassDto", QJsonObject{{"teacherId", 501},
                                                              {"assistantId", 601},
                                                              {"teacherName", "王老师"},
                                                              {"assistantName", "李助教"},
                                                              {"name", "一班"}}}};
    // The sign is a recognisable text so that tests can search the captured log for it and fail if
    // it was ever written there.
    const QJsonObject sign{
        {"roomId", 770001}, {"sign", "room-sign-secret"}, {"userFlag", "tav_s_7"}, {"userName", "小溪"}};
    // The lecturer room's id is sent as a number and the assistant room's as a string, so opening
    // a lesson takes the controller through both forms.
    return QJsonObject{{"success", true},
                       {"code", "SUCCESS"},
                       {"data", QJsonObject{{"teacherLiveRoomSignDto", sign},
                                            {"assistantLiveRoomSignDto", QJsonObject{{"roomId", "880001"}}},
                                            {"courseLessonDto", lesson},
                                            {"liveRoomUserInfo", QJsonObject{{"userName", "小溪"}}}}}};
}

QJsonObject statusReply(const Lesson &l)
{
    // Both rooms report the same live state and the same mute state, so which room the lesson runs
    // in depends on switchStream alone.
    const int live = l.classLive ? 1 : 0;
    return QJsonObject{
        {"success", true},
        {"data", QJsonObject{{"switchStream", l.switchStream},
                             {"studentLecturerRoomStatus",
                              QJsonObject{{"teacherRoomLiveStatus", live}, {"teacherRoomMuteStatus", l.roomMuted}}},
                             {"studentAssistantRoomStatus", QJsonObject{{"assistantRoomLiveStatus", live},
                                                                        {"assistantRoomMuteStatus", l.roomMuted},
                                                                        {"teacherRoomMuteStatus", l.roomMuted}}}}}};
}

// Gives every test a school server, an HTTP operator pointed at it, and a controller and window in
// their initial state. The usual order is open(), which fetches the lesson into the controller,
// then resetUi() or enterLivingRoom(), which turns the lesson into a layout. Tests that need no
// lesson use the window as it stands.
class LivingRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
        // copes with a window and controller that were never made.
        ASSERT_TRUE(sim.ok());
        // The student's identity is set before the controller and window exist. The values return
        // in the analytics events, where tests expect userId "u-7" and courseId "9001".
        qApp->setProperty("ryId", "ry-7");
        qApp->setProperty("qvzStudentId", "7");
        qApp->setProperty("userId", "u-7");
        qApp->setProperty("courseId", "9001");
        const QJsonObject ok{{"success", true}, {"code", "SUCCESS"}, {"data", QJsonObject()}};
        // Requests the window sends on the side while a lesson runs. An empty success keeps them
        // from failing, and the server still records them for requestsTo to count.
        for (const char *path :
             {"user/live/group/getGroupStudent", "user/live/special/studentList", "user/status/collect/status",
              "user/live/studentEnterRoom", "user/live/praise/praiseStatus"})
            ASSERT_TRUE(sim.addRoute(postRoute(path, ok)));
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        makeWindow();
    }

    void TearDown() override
    {
        // The window holds a raw pointer to the controller, so it goes first. The properties are
        // cleared last, when neither object is left to read or write them.
        window.reset();
        controller.reset();
        for (const char *name : kProperties)
            qApp->setProperty(name, QVariant());
    }

    // A fresh controller and window, as the main window makes them.
    void makeWindow()
    {
        // Called again by tests that loop over lessons. Without this reset, the next line would
        // delete the old controller while the old window still points to it.
        window.reset();
        controller = std::make_unique<LivingRoomController>();
        // The operator is set before the window is attached, and stays owned by the fixture. It
        // must outlive the controller, which is given a plain pointer.
        controller->setHttpOperator(http.get());
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
    }

    // The controller fetches the lesson's parameters and live status.
    bool open(const Lesson &l)
    {
        // A recorded lesson is fetched by another request than a live one. Just the route for this
        // kind is added here, so a request on the wrong path finds no lesson reply from this call.
        const char *path = l.recorded ? "user/live/lecture" : "user/live/init";
        if (!sim.addRoute(postRoute(path, paramsReply(l))))
            return false;
        if (!sim.addRoute(postRoute("user/live/v2/status", statusReply(l))))
            return false;
        QJsonObject request{{"courseId", 9001}};
        if (l.recorded)
            request.insert("learningLetureDto", QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 11}});
        // The spy is in place before the request goes out, so a quick answer cannot slip past it.
        // The count in the return also accepts a signal that was recorded before the wait began.
        QSignalSpy before(controller.get(), &LivingRoomController::signalBeforeSDKLogin);
        if (!controller->requestLivingParams(request))
            return false;
        return testsupport::waitForSignal(before, 10000) || before.count() > 0;
    }

    // Counts what the server has recorded for the path since the last clearRequests(). Requests
    // arrive asynchronously, so callers wrap this in waitUntil rather than reading it once.
    int requestsTo(const char *path) const
    {
        return testsupport::jsonArray(sim.requests((kBase + path).toStdString())).size();
    }

    // The page of the normal view that is current, stand or sit. The cast is unchecked and says
    // nothing of the cartoon view, so use this just for lessons shown in the normal skin and after
    // resetUi() has chosen the layout.
    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }
    NormalSitRoom *sitRoom() const { return window->normalRoom()->sitRoom(); }

    // A lesson of the sit layout, laid out in a window of the given size (an
    // invalid size keeps the window's own).
    void openSitLesson(const QSize &size = QSize())
    {
        // The ASSERTs below return from this helper alone, not from the calling test. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a lesson
        // that never opened.
        Lesson sit;
        sit.liveMode = 302;
        ASSERT_TRUE(open(sit));
        if (size.isValid())
            window->resize(size);
        // Comes after the resize, so that the sit layout is chosen and laid out in a window that
        // already has the wanted size.
        window->resetUi();
        ASSERT_EQ(window->sitLayout(), 1);
    }

    // The sit room's parts in the room's own coordinates.
    struct SitParts
    {
        // The order of these members matters: sitPartsAt fills them by position and a test unpacks
        // them by position. Swapping two would compile and silently compare the wrong rectangles.
        QRect courseware;
        QRect teacher;
        QRect chat;
        QRect bar;
        QRect room;
    };
    // Shows the window at the given size and measures the sit room once
    // what is already posted has run: no later event may be needed.
    SitParts sitPartsAt(const QSize &size)
    {
        window->resize(size);
        window->show();
        // One pass over the events already waiting, and no timed wait. A layout that needed a
        // later timer to settle would be measured unfinished and fail the test.
        QApplication::processEvents();
        NormalSitRoom *room = sitRoom();
        // The parts may sit in different parent widgets, so their own geometry() values could not
        // be compared. mapTo brings them into the room's coordinates and requires the room to be
        // an ancestor of the widget.
        const auto inRoom = [room](const QWidget *w) { return QRect(w->mapTo(room, QPoint(0, 0)), w->size()); };
        return {inRoom(room->coursewareVideo()), inRoom(room->teacherVideo()), inRoom(room->chatContainer()),
                inRoom(room->bottomBar()), room->rect()};
    }

    // Members are destroyed in reverse order: window, controller, operator, server. Each one uses
    // those declared above it, so keep this order.
    testsupport::SchoolSim sim;
    std::unique_ptr<HostedHttpOperator> http;
    std::unique_ptr<LivingRoomController> controller;
    std::unique_ptr<LivingRoom> window;
};

TEST(LivingRoomGeometry, EnterGeometryCentresOrCoversTheScreen)
{
    // A screen of at least 1434x810 gets the window centred: on 1920x1080, (1920 - 1434) / 2 = 243
    // and (1080 - 810) / 2 = 135. At a width of 1433 it no longer fits, and the window covers the
    // screen with one pixel over on each side: from -1,-1 at 1435x902. The last row adds the
    // origin of a second screen, 1920 + 243 = 2163.
    const struct
    {
        QRect screen;
        QRect window;
    } cases[] = {
        {{0, 0, 1920, 1080}, {243, 135, 1434, 810}},     {{0, 0, 1434, 900}, {0, 45, 1434, 810}},
        {{0, 0, 1433, 900}, {-1, -1, 1435, 902}},        {{0, 0, 1280, 720}, {-1, -1, 1282, 722}},
        {{1920, 0, 1920, 1080}, {2163, 135, 1434, 810}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LivingRoom::enterGeometry(c.screen), c.window) << c.screen.width();
}

TEST_F(LivingRoomTest, ResetUiPicksLayoutSkinAndGroupFromTheLesson)
{
    // The lesson is the input and the rest is expected: sit is 1 for sit and 0 for stand, skin is
    // 0 for cartoon and 1 for normal, and the two counts are the requests that resetUi may send
    // for this lesson.
    struct Case
    {
        const char *name;
        Lesson lesson;
        int sit;
        int skin;
        bool group;
        bool live;
        int groupStudentRequests;
        int specialListRequests;
    };
    // Two examples. Mode 306 in the lecturer room gives the cartoon skin and a group class even
    // with the cartoon flag 0; the same mode in the assistant room keeps the skin but sits and is
    // no group. The unknown mode 301 leaves the layout as it was, which in a new window is stand.
    const QList<Case> cases{
        {"303 stand", {303, 0, 1, false, true}, 0, 1, false, true, 1, 0},
        {"302 sit", {302, 0, 1, false, true}, 1, 1, false, true, 1, 0},
        {"306 group class, cartoon whatever the flag", {306, 0, 1, false, true}, 0, 0, true, true, 1, 0},
        {"cartoon flag", {303, 1, 1, false, true}, 0, 0, false, true, 1, 0},
        {"unknown mode keeps the choice", {301, 0, 1, false, true}, 0, 1, false, true, 1, 0},
        {"lecturer room not live: no group request", {303, 0, 1, false, false}, 0, 1, false, false, 0, 0},
        {"assistant room, live lesson: sit", {303, 0, 2, false, true}, 1, 1, false, true, 0, 0},
        {"assistant room, group class: no group", {306, 0, 2, false, true}, 1, 0, false, true, 0, 0},
        {"assistant room, recorded: keeps stand", {303, 0, 2, true, true}, 0, 1, false, true, 0, 0},
        {"lecturer room, recorded 302", {302, 0, 1, true, true}, 1, 1, false, true, 1, 0},
        {"special course", {303, 0, 1, false, true, false, 8}, 0, 1, false, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, because some lessons keep the layout chosen before. With a
        // shared window, the "keeps" rows would depend on the row above them.
        makeWindow();
        ASSERT_TRUE(sim.clearRequests());
        ASSERT_TRUE(open(c.lesson));
        // Starts after open(), so the lines checked below come from resetUi and not from fetching
        // the lesson.
        testsupport::LogCapture log;
        window->resetUi();
        EXPECT_TRUE(log.has("LivingRoom::resetUi"));
        EXPECT_FALSE(log.has("room-sign-secret"));
        EXPECT_EQ(window->sitLayout(), c.sit);
        EXPECT_EQ(window->roomSkin(), c.skin);
        EXPECT_EQ(window->isGroupClass(), c.group);
        // The view of the skin shows the lesson; the other one is hidden.
        RoomStack *view = c.skin == 0 ? static_cast<RoomStack *>(window->cartoonRoom()) : window->normalRoom();
        RoomStack *other = c.skin == 0 ? static_cast<RoomStack *>(window->normalRoom()) : window->cartoonRoom();
        EXPECT_EQ(view->isSit(), c.sit == 1);
        // The window itself is never shown in this test, so isVisible() would be false for both
        // views. isVisibleTo asks whether the view would show if the window did.
        EXPECT_TRUE(view->isVisibleTo(window.get()));
        EXPECT_FALSE(other->isVisibleTo(window.get()));
        // Compared as a whole, so a missing or an extra key fails as well. The roomType here is
        // the layout, 0 or 1, and not the lesson's switchStream, which takes 1 or 2.
        const QJsonObject room{{"roomType", c.sit},      {"bLivingStart", c.live},
                               {"muteStatus", false},    {"welcomeTip", "欢迎来到<b>课堂</b>"},
                               {"userFlag", "tav_s_7"},  {"userName", "小溪"},
                               {"isGroupRoom", c.group}, {"courseType", c.lesson.courseType}};
        EXPECT_EQ(window->roomJson(), room);
        // The class counts as on in the same cases in which the group's students are asked for:
        // the lecturer room, with the lesson live.
        EXPECT_EQ(qApp->property("teacherClassOn").toBool(), c.groupStudentRequests > 0);
        EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/group/getGroupStudent") == c.groupStudentRequests; }));
        EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/special/studentList") == c.specialListRequests; }))
            << requestsTo("user/live/special/studentList");
        // Cleared so that the next case sees the value its own resetUi sets and not this one's.
        qApp->setProperty("teacherClassOn", QVariant());
    }
}

// The room views are made on the turns of the event loop after the window,
// one each: a lesson set up before those turns has them all the same, and
// made either way they lie below the window's title and pages, and only the
// lesson's own shows.
TEST_F(LivingRoomTest, TheRoomsMadeAfterTheWindowServeEveryLessonFromTheStart)
{
    for (const bool turnsFirst : {false, true}) {
        for (const int cartoon : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "turns first " << turnsFirst << ", cartoon " << cartoon);
            makeWindow();
            ASSERT_TRUE(open({303, cartoon, 1, false, true}));
            // open() waits in the event loop, which gives the window from makeWindow() time to
            // make its rooms. This second window is made after that wait, with the lesson already
            // fetched, so the two checks below find it without any room.
            window = std::make_unique<LivingRoom>(nullptr);
            window->setController(controller.get());
            EXPECT_EQ(window->findChild<NormalRoom *>(), nullptr);
            EXPECT_EQ(window->findChild<CartoonRoom *>(), nullptr);
            if (turnsFirst) {
                // Waiting for the cartoon room is enough: the normal room is made on an earlier
                // turn, so it must exist by then.
                ASSERT_TRUE(waitUntil([&] { return window->findChild<CartoonRoom *>() != nullptr; }, 5000));
                EXPECT_NE(window->findChild<NormalRoom *>(), nullptr);
            }
            // With turnsFirst false no turn has passed yet, and resetUi has to make the rooms
            // itself before it can show one.
            window->resetUi();
            auto *room = window->findChild<CartoonRoom *>();
            auto *normal = window->findChild<NormalRoom *>();
            ASSERT_NE(room, nullptr);
            ASSERT_NE(normal, nullptr);
            EXPECT_EQ(room->isVisibleTo(window.get()), cartoon == 1);
            EXPECT_EQ(normal->isVisibleTo(window.get()), cartoon == 0);
            // Qt stacks sibling widgets in the order of their parent's child list, later ones on
            // top, so a smaller index means lying below.
            const QObjectList order = window->mainBackWidget()->children();
            EXPECT_LT(order.indexOf(normal), order.indexOf(room));
            for (QWidget *made : {static_cast<QWidget *>(room), static_cast<QWidget *>(normal)}) {
                // Also backs up the index checks: indexOf gives -1 for a widget that is no child
                // of mainBackWidget, and -1 would pass as "below" everything.
                EXPECT_EQ(made->parentWidget(), window->mainBackWidget());
                EXPECT_LT(order.indexOf(made), order.indexOf(window->title()));
                EXPECT_LT(order.indexOf(made), order.indexOf(window->findChild<InteractQuestionWidget *>()));
            }
            // The turns that come after make nothing a second time.
            testsupport::processEventsFor(50);
            EXPECT_EQ(window->findChildren<CartoonRoom *>().size(), 1);
            EXPECT_EQ(window->findChildren<NormalRoom *>().size(), 1);
            EXPECT_EQ(room->isVisibleTo(window.get()), cartoon == 1);
        }
    }
}

TEST_F(LivingRoomTest, EnteringShowsTheTitleWhichHidesWhenIdleUnlessTheChatHasFocus)
{
    ASSERT_TRUE(open(Lesson{}));
    // A delay of 0 still goes through the event loop, so the room is not active when
    // enterLivingRoom returns and has to be waited for further down.
    window->setRestoreDelayMs(0);
    window->enterLivingRoom();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), LivingRoom::enterGeometry(QGuiApplication::primaryScreen()->geometry()));
    // The property is true here while the title is showing, as the next line confirms. Ask
    // isTitleHidden() for the title's state, not this property.
    EXPECT_TRUE(qApp->property("isHideTitle").toBool());
    EXPECT_FALSE(window->title()->isTitleHidden());
    EXPECT_TRUE(window->hideToolTimer()->isActive());
    EXPECT_EQ(window->hideToolTimer()->interval(), LivingRoom::HideToolMs);
    // The restore ran: the room is active and the window reports its state.
    EXPECT_TRUE(waitUntil([&] { return window->isRoomActive(); }));
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "0");

    // The real interval has been checked above, so the idle wait can now be cut to 30 ms to keep
    // the test short.
    window->hideToolTimer()->setInterval(30);
    window->mouseChanged(false);
    EXPECT_TRUE(waitUntil([&] { return window->title()->isTitleHidden(); }));
    EXPECT_FALSE(layout()->bottomBar()->isVisible());

    // The property stands for the focus of the chat input, so no real focus is needed, which a
    // test run could not rely on.
    qApp->setProperty("chatEditFocusIn", true);
    window->mouseChanged(false);
    EXPECT_FALSE(window->title()->isTitleHidden());
    EXPECT_TRUE(layout()->bottomBar()->isVisible());
    // Four times the 30 ms idle wait, long enough for the timer to run out repeatedly. The title
    // must stay through that, with the timer still running so that it can hide once the focus is
    // gone.
    QTest::qWait(120);
    EXPECT_FALSE(window->title()->isTitleHidden()) << "hidden while the chat input has the focus";
    EXPECT_TRUE(window->hideToolTimer()->isActive()) << "the idle wait goes on";

    qApp->setProperty("chatEditFocusIn", false);
    // Sent directly, so it is handled before sendEvent returns and does not depend on where the
    // pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_TRUE(window->title()->isTitleHidden()) << "leaving the window hides the title at once";

    // Hidden windows report it once the room is active.
    ASSERT_TRUE(sim.clearRequests());
    // The requests were cleared just before, so the single status report counted here comes from
    // hiding. Its status 0 stands for the hidden window.
    window->hide();
    EXPECT_TRUE(waitUntil([&] { return requestsTo("user/status/collect/status") == 1; }));
    const QJsonObject body = testsupport::jsonArray(sim.requests((kBase + "user/status/collect/status").toStdString()))
                                 .at(0)
                                 .toObject()
                                 .value("body")
                                 .toObject();
    EXPECT_EQ(body.value("status").toInt(), 0);
}

TEST_F(LivingRoomTest, DefinitionChangeOutsideAClassOnlySaysTheClassIsOver)
{
    ASSERT_TRUE(open(Lesson{}));
    window->resetUi();
    window->show();
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    // With the class off, the toast says that the class is over, whatever was chosen. With it on,
    // the toast names the chosen mode, and the fast mode adds that team mates' video windows are
    // closed. The analytics event is sent in all three cases.
    const struct
    {
        bool classOn;
        Definition_Type type;
        const char *name;
        QString toast;
    } cases[] = {
        {false, Definition_Standard, "标清", QStringLiteral("已下课")},
        {true, Definition_Standard, "标清", QStringLiteral("已切换为标清模式")},
        {true, Definition_Fast, "极速", QStringLiteral("已切换为极速模式,极速模式下将关闭队友视频窗")},
    };
    for (const auto &c : cases) {
        qApp->setProperty("teacherClassOn", c.classOn);
        dots.clear();
        LivingRoomTestAccess::changeDefinition(*window, c.type, QString::fromUtf8(c.name));
        AToastWidget *toast = AToastWidget::instance();
        // The toast is one shared instance, so its parent shows that this window claimed it and
        // that it is not left with an earlier one.
        EXPECT_EQ(toast->parentWidget(), window.get());
        EXPECT_EQ(toast->textLabel()->text(), c.toast);
        EXPECT_EQ(toast->textLabel()->textFormat(), Qt::PlainText);
        ASSERT_EQ(dots.count(), 1);
        EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_160");
        // The event's second argument is JSON as text, not an object, so it is parsed before its
        // values are compared.
        const QJsonObject value = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
        EXPECT_EQ(value.value("definition").toInt(), int(c.type));
        EXPECT_EQ(value.value("courseId").toString(), "9001");
    }
}

TEST_F(LivingRoomTest, LeavingGoesThroughTheConfirmationAndSignalsAMomentLater)
{
    ASSERT_TRUE(open(Lesson{}));
    window->enterLivingRoom();
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);

    // The system's close (Alt+F4) only asks.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // close() returned false because the window refused the close event and put up this question
    // instead.
    AMaskPopWidget *pop = window->exitConfirmPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(pop->textLabel()->text(), QStringLiteral("确定要退出直播间吗？"));
    EXPECT_EQ(pop->confirmButton()->buttonText(), QStringLiteral("退出"));
    EXPECT_EQ(pop->popType(), 1);
    EXPECT_EQ(pop->size(), window->mainBackWidget()->size());

    // A second back click changes nothing.
    pop->move(7, 7);
    emit window->title()->signalBack();
    EXPECT_EQ(window->exitConfirmPop(), pop);
    EXPECT_EQ(pop->pos(), QPoint(7, 7));
    EXPECT_EQ(window->mainBackWidget()->findChildren<AMaskPopWidget *>().size(), 1);
    EXPECT_TRUE(dots.isEmpty());

    // Accepting does three things in order: the analytics event goes out and the room becomes
    // inactive before accept() returns, while sigLeaveRoom follows through the event loop. Whoever
    // listens for the leave therefore finds the room already inactive.
    pop->accept();
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_59");
    const QJsonObject value = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
    EXPECT_EQ(value, (QJsonObject{{"userId", "u-7"}, {"courseId", "9001"}, {"diyLessonId", "4141"}}));
    EXPECT_TRUE(left.isEmpty()) << "the leave comes a moment later";
    EXPECT_FALSE(window->isRoomActive());
    ASSERT_TRUE(testsupport::waitForSignal(left, 2000));
    // The flag is false for a leave through the confirmation. beforeLeaveRoom(true) makes it true,
    // as the test of the pending restore shows.
    EXPECT_FALSE(left.at(0).at(0).toBool());
}

// The exit confirmation is the way out: in both layouts and in every entry
// (the confirmation of an earlier entry is shown again) it stands above the
// pop-ups a student leaves open at class off (the team result with its gold
// box shut, the evaluation card) and above one that opens while it is up,
// and a click through the window at its "退出" leaves.
TEST_F(LivingRoomTest, TheExitConfirmationStandsAboveEveryPopUpInEveryEntry)
{
    const struct
    {
        const char *name;
        int liveMode;
        int cartoon;
    } layouts[] = {{"normal stand", 303, 0}, {"group cartoon", 306, 1}};
    const QJsonObject teamResult{
        {"success", true},
        {"data", QJsonObject{{"totalResult", QJsonObject{{"status", 1}, {"content", "3胜2负"}}}, {"score", 5}}}};
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.name);
        makeWindow();
        Lesson lesson;
        lesson.liveMode = l.liveMode;
        lesson.cartoon = l.cartoon;
        ASSERT_TRUE(open(lesson));
        // Both entries use the same window. The second one finds the confirmation and the pop-ups
        // left over from the first, so the order in which widgets were created no longer puts the
        // confirmation on top.
        for (const int entry : {1, 2}) {
            SCOPED_TRACE(entry);
            window->enterLivingRoom();
            // A new spy for each entry, so the leave of the first entry cannot satisfy the wait in
            // the second.
            QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);
            if (entry == 1) {
                // Asked early and cancelled: the confirmation is older than
                // every pop-up below.
                emit window->title()->signalBack();
                ASSERT_NE(window->exitConfirmPop(), nullptr);
                window->exitConfirmPop()->reject();
            }
            window->slotFinalPkResult(teamResult);
            window->slotShowEvaluationWidget(QJsonObject());
            emit window->title()->signalBack();
            AMaskPopWidget *pop = window->exitConfirmPop();
            ASSERT_TRUE(pop->isVisible());
            QWidget *exit = pop->confirmButton();
            // Used just in failure messages: names the class of the widget that would take the
            // click instead of the button.
            const auto reached = [exit] {
                const QWidget *hit = testsupport::clickTarget(exit);
                return std::string(hit ? hit->metaObject()->className() : "nothing");
            };
            EXPECT_TRUE(testsupport::clickReaches(exit)) << "a click at 退出 reaches " << reached();
            // This card opens while the confirmation is showing and would normally land on top of
            // it. The button must still be reachable, so opening a card may not cover the
            // question.
            window->slotShowEvaluationWidget(QJsonObject());
            EXPECT_TRUE(testsupport::clickReaches(exit))
                << "after a card opened: a click at 退出 reaches " << reached();
            // Clicks through the window rather than on the button itself, so a widget lying over
            // the button would catch the click and the leave below would not come.
            testsupport::clickThroughWindow(exit);
            ASSERT_TRUE(testsupport::waitForSignal(left, 2000)) << "the click on 退出 did not leave";
        }
    }
}

TEST_F(LivingRoomTest, ALeaveEndsThePendingRestoreAndADeletedWindowLeavesNothingPending)
{
    ASSERT_TRUE(open(Lesson{}));
    // Left before the restore: it never runs.
    window->setRestoreDelayMs(20);
    // The restore is due 20 ms from now, and the leave follows before the event loop has had a
    // turn. Waiting for sigLeaveRoom then runs the loop, and the room must still be inactive
    // afterwards.
    window->enterLivingRoom();
    QSignalSpy left(window.get(), &LivingRoom::sigLeaveRoom);
    window->beforeLeaveRoom(true);
    ASSERT_TRUE(testsupport::waitForSignal(left, 2000));
    EXPECT_TRUE(left.at(0).at(0).toBool());
    EXPECT_FALSE(window->isRoomActive());

    // Deleted while its leave and a member's microphone refresh are pending.
    VideoUser local(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(&local);
    bool heard = false;
    // The controller is the connection's context because it outlives the window, so the flag can
    // be written for as long as the window could still send.
    QObject::connect(window.get(), &LivingRoom::sigLeaveRoom, controller.get(), [&] { heard = true; });
    window->beforeLeaveRoom(false);
    window.reset();
    // Here the full 300 ms must pass without the signal: waitUntil returning false is the good
    // outcome.
    EXPECT_FALSE(waitUntil([&] { return heard; }, 300));
    // The member outlives the window. Its signal must find no connection left, since a slot that
    // still ran would use the deleted window.
    emit local.signalAudioStateChanged(true, false);
}

// An analytics event goes on whole, and only its first 2 KB to the log.
TEST_F(LivingRoomTest, AnEventsLogLineIsBounded)
{
    QSignalSpy events(window.get(), &LivingRoom::sigAddDot_Y);
    // About 200 KB as a single message, far above what one log line may carry, so an uncut line
    // could not pass the limit below.
    const QString text(200000, QLatin1Char('e'));
    testsupport::LogCapture log;
    window->slotAddDot_Y(
        QJsonObject{{"eventId", "interactiveFEJSOrResourceError"}, {"extraValue", QJsonObject{{"message", text}}}});
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).toJsonObject().value("extraValue").toObject().value("message").toString(), text);
    ASSERT_TRUE(log.has("LivingRoom::slotAddDot_Y"));
    // The limit is 3 KB although the event's text is cut at 2 KB, which leaves room for what the
    // log puts around it. It is measured in UTF-8 bytes, not in characters.
    for (const QString &line : log.linesWith("LivingRoom::slotAddDot_Y"))
        EXPECT_LT(line.toUtf8().size(), 3 * 1024);
}

TEST_F(LivingRoomTest, TeacherFrameSetsVideoStatusAndItsAbsenceTheNetworkError)
{
    ASSERT_TRUE(open(Lesson{}));
    window->resetUi();
    // Shortens the wait so that the missing frame shows up within 50 ms. The timer takes the new
    // interval at once, as the next line checks.
    window->setFirstFrameWaitMs(50);
    EXPECT_EQ(window->firstFrameTimer()->interval(), 50);

    // No frame within the wait: network error.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    // Live status 4 is the network error and 2 the running video. The error is not final: the next
    // state change starts a new wait, and a frame then brings the status to 2.
    EXPECT_TRUE(waitUntil([&] { return layout()->liveStatus() == 4; }));

    // The first frame stops the wait and shows the video.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 0);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    EXPECT_EQ(layout()->liveStatus(), 2);

    // A student's first frame is not the teacher's.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    // The same stream type as the teacher's frame above but another user id, so it is the id that
    // keeps the wait running.
    window->slotFirstRemoteVideoFrame(0, "tav_s_8", 0);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    // State 1 ends the wait without any frame, so the network error is not raised for a camera
    // that is no longer expected.
    window->slotRemoteVideoStateChanged("tav_t_501", 1);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
}

TEST_F(LivingRoomTest, SitLayoutWaitsForTheScreenStreamAndPlayerStatesMapToLiveStates)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson());
    // A minute is far longer than the test takes, so wherever the timer stops below, a call
    // stopped it and not its running out.
    window->setFirstFrameWaitMs(60000);
    // The camera state does not start the wait in the sit layout, the
    // screen state does, and only the screen's first frame ends it.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    window->slotRemoteVideoStateChanged("tav_t_501", 4);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    // The last argument is the stream type. Type 1 from the same teacher does not count in the sit
    // layout; type 2, the screen, does.
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 1);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 2);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    EXPECT_EQ(layout()->liveStatus(), 2);
    window->slotRemoteVideoStateChanged("tav_t_501", 4);
    // State 5 is to the screen what state 1 is to the camera: it ends the wait without a frame.
    window->slotRemoteVideoStateChanged("tav_t_501", 5);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());

    // Player states 2 and 3 keep their number as the live status. Everything else tried here,
    // including the unknown 7, gives 0.
    const struct
    {
        int player;
        int live;
    } states[] = {{1, 0}, {2, 2}, {3, 3}, {0, 0}, {7, 0}};
    for (const auto &c : states) {
        window->slotOnPendraStatusChanged(c.player);
        EXPECT_EQ(layout()->liveStatus(), c.live) << c.player;
    }
}

TEST_F(LivingRoomTest, SitLayoutKeepsTheChatColumnBesideTheCoursewareDownToTheSmallestWindow)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson());
    const QString artefacts = screenshotFolder();
    for (const QSize size : {QSize(1434, 810), QSize(1024, 718)}) {
        const QString name = QStringLiteral("livingRoomSit-%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        // Unpacked by position in the order of SitParts; the last one, all, is the room's own
        // rectangle starting at 0,0.
        const auto [courseware, teacher, chat, bar, all] = sitPartsAt(size);
        // Nothing lies over anything else, and everything lies inside the room.
        EXPECT_FALSE(courseware.intersects(chat)) << text(courseware) << " " << text(chat);
        EXPECT_FALSE(courseware.intersects(teacher)) << text(courseware) << " " << text(teacher);
        EXPECT_FALSE(teacher.intersects(chat)) << text(teacher) << " " << text(chat);
        for (const QRect &r : {courseware, teacher, chat})
            EXPECT_TRUE(all.contains(r)) << text(r);
        // The bar lies under the courseware's width along the room's lower
        // edge (over the band below a letter-boxed courseware).
        EXPECT_EQ(bar.bottom(), all.bottom()) << text(bar);
        EXPECT_EQ(bar.left(), courseware.left()) << text(bar);
        EXPECT_EQ(bar.width(), courseware.width()) << text(bar);
        // The courseware stays 4:3, the chat gets the room it needs, and
        // the teacher's tile is as wide as the column and 4:3.
        EXPECT_LE(qAbs(courseware.width() * 3 - courseware.height() * 4), 4) << text(courseware);
        // The limit is read from the chat's own contents instead of a fixed number, so it follows
        // the font and style in use.
        EXPECT_GE(chat.width(), sitRoom()->chatList()->parentWidget()->minimumSizeHint().width()) << text(chat);
        EXPECT_GE(teacher.width(), chat.width()) << text(teacher);
        // Integer division, so the height is rounded down: a tile 250 wide must be 187 high.
        EXPECT_EQ(teacher.height(), teacher.width() * 3 / 4) << text(teacher);
        const QImage shot = window->grab().toImage();
        // The picture's size is in device pixels, so this equality holds with a device pixel ratio
        // of 1.
        EXPECT_EQ(shot.size(), size);
        EXPECT_TRUE(shot.save(artefacts + "/" + name + ".png"));
    }
}

// The sit layout follows each change of the window's size at once: opened
// at the smallest size, grown and shrunk back, it stands at once (without
// waiting for a later event) with the courseware 4:3 and the teacher's tile
// as wide as the column beside it.
TEST_F(LivingRoomTest, SitLayoutFollowsEverySizeChangeAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson(QSize(1024, 718)));
    const QString artefacts = screenshotFolder();
    // The smallest size comes back after the large one, which shows that nothing from the large
    // layout holds the window open. The last step changes the width alone, so the height cannot be
    // what triggers the new layout.
    const QSize sizes[] = {QSize(1024, 718), QSize(1434, 810), QSize(1024, 718), QSize(1220, 718)};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const QSize size = sizes[i];
        // The index is part of the trace and of the picture's name because 1024x718 occurs twice;
        // without it, the second picture would replace the first.
        SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(size.width()));
        const SitParts parts = sitPartsAt(size);
        const QRect &courseware = parts.courseware;
        const QRect &teacher = parts.teacher;
        EXPECT_LE(qAbs(courseware.width() * 3 - courseware.height() * 4), 4) << text(courseware);
        EXPECT_EQ(teacher.width(), parts.chat.width()) << text(teacher) << " " << text(parts.chat);
        // With the tile ending at the room's right edge and being as wide as the chat, no strip of
        // the column is left unused beside it.
        EXPECT_EQ(teacher.right(), parts.room.right()) << text(teacher);
        EXPECT_LE(courseware.right(), teacher.left()) << text(courseware) << " " << text(teacher);
        EXPECT_TRUE(window->grab().save(
            artefacts
            + QStringLiteral("/livingRoomSitFollows-%1-%2x%3.png").arg(i).arg(size.width()).arg(size.height())));
    }
}

TEST_F(LivingRoomTest, TheFramelessWindowFollowsTheDraggingMouse)
{
    window->resize(800, 500);
    window->move(100, 100);
    window->show();
    // Read back instead of assuming 100,100, since a window system may place the window elsewhere.
    // Every position below is relative to it.
    const QPoint start = window->pos();
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The local position is worked out anew for each event, because the window moves during
        // the drag and the same global point then lies elsewhere inside it.
        QMouseEvent event(type, window->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    };
    const QPoint press = start + QPoint(300, 200);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // As in Qt's real move events, no button causes the move; the held one is in the buttons
    // argument. The drag must look at that argument, and the window moves by the pointer's own
    // 30,20.
    send(QEvent::MouseMove, press + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, press + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, press + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 20)) << "moves without the button leave the window";
    // A right press does not drag.
    send(QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, press + QPoint(50, 50), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 20));
}

TEST_F(LivingRoomTest, ClosingInteractionsKeepsSignInAndRedPacketUnlessForced)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        QWidget *parent = window->mainBackWidget();
        // QPointer turns null when its widget is deleted. No event loop runs between the call and
        // the checks below, so a widget handed to deleteLater would still count as open.
        QPointer<SignInWidget> signIn = new SignInWidget(parent);
        QPointer<ARedPacketWidget> redPacket = new ARedPacketWidget(parent);
        QPointer<VoteResultWidget> vote = new VoteResultWidget(parent);
        QPointer<NormalAnswerWidget> answer = new NormalAnswerWidget(parent);
        // Not handed to place(): its parent and its object name are what ties it to the window, so
        // the name has to stay exactly as it is.
        auto *device = new AMaskPopWidget(parent);
        device->setObjectName("DevicePopWidget");
        QPointer<AMaskPopWidget> devicePop = device;
        LivingRoomTestAccess::place(*window, signIn, redPacket, vote, answer);
        window->closeAllInteractWidgets(force);
        EXPECT_EQ(signIn.isNull(), force);
        EXPECT_EQ(redPacket.isNull(), force);
        EXPECT_TRUE(vote.isNull());
        EXPECT_TRUE(answer.isNull());
        EXPECT_TRUE(devicePop.isNull());
        // Without force, the sign-in and the red packet are still there and are removed before the
        // next round. With force, the pointers are null, and deleting null does nothing.
        delete signIn.data();
        delete redPacket.data();
    }
}

TEST_F(LivingRoomTest, TheLocalMemberAloneReachesTheWindowsMicrophoneSlots)
{
    ASSERT_TRUE(open(Lesson{}));
    window->resetUi();
    window->show();
    window->slotOnUserJoin(nullptr);
    EXPECT_EQ(window->localUser(), nullptr);

    // The classmate is put in the student's own group, so the missing isLocal is what keeps it
    // from becoming the local user.
    qApp->setProperty("groupId", "g-1");
    VideoUser classmate(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}, {"groupId", "g-1"}});
    window->slotOnUserJoin(&classmate);
    EXPECT_EQ(window->localUser(), nullptr);

    // Held by pointer so that it can be deleted in the middle of the test, while the window lives
    // on.
    auto first = std::make_unique<VideoUser>(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(first.get());
    EXPECT_EQ(window->localUser(), first.get());
    AToastWidget *toast = AToastWidget::instance();
    emit first->signalSpecialCourseAudioStateChange(false);
    EXPECT_EQ(toast->textLabel()->text(), QStringLiteral("老师关闭了你的麦克风，认真听讲吧~"));

    // A new local member takes over; the old one's signals reach nothing.
    VideoUser second(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(&second);
    EXPECT_EQ(window->localUser(), &second);
    // A marker text. The old member's signal would replace it with the microphone message if it
    // were still connected.
    window->slotShowToast("-");
    emit first->signalSpecialCourseAudioStateChange(false);
    EXPECT_EQ(toast->textLabel()->text(), "-");
    window->slotLocalComboChanged(4);
    EXPECT_EQ(second.getCombo(), 4);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);

    // A deleted member is forgotten.
    first.reset();
    auto third = std::make_unique<VideoUser>(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    // Replaces the second member as the local one, so deleting it leaves the window with no local
    // member at all.
    window->slotOnUserJoin(third.get());
    third.reset();
    EXPECT_EQ(window->localUser(), nullptr);
    // There is no local user now, so the slot has to get by with null instead of passing the combo
    // to a deleted member.
    window->slotLocalComboChanged(5);
}

TEST_F(LivingRoomTest, PopUpParentKeepsItsMarginUnlessTheWindowFillsTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    qApp->setProperty("scaleFactor", 1.5);
    // At full screen size the pop-up parent fills the window. One pixel less in either direction
    // brings back a margin of 5 on each side: a window of screen width - 1 leaves (width - 1) - 10
    // = width - 11, while the untouched height becomes height - 10.
    const struct
    {
        QSize window;
        QRect back;
    } cases[] = {
        {screen, {QPoint(0, 0), screen}},
        {screen - QSize(1, 0), {5, 5, screen.width() - 11, screen.height() - 10}},
        {screen - QSize(0, 1), {5, 5, screen.width() - 10, screen.height() - 11}},
    };
    for (const auto &c : cases) {
        window->resize(c.window);
        window->show();
        EXPECT_EQ(window->mainBackWidget()->geometry(), c.back);
        EXPECT_EQ(window->title()->width(), c.back.width());
        // Qt runs unscaled here, so the question, interaction list and
        // homework pages take the whole factor.
        const QSize scaled(int(c.back.width() * 1.5), int(c.back.height() * 1.5));
        const auto question = window->mainBackWidget()->findChildren<InteractQuestionWidget *>();
        ASSERT_EQ(question.size(), 1);
        EXPECT_EQ(question.at(0)->geometry(), QRect(QPoint(0, 0), scaled));
        // Counts just the web pages that have the scaled size. Exactly two must match, the
        // interaction list and the homework page, whatever other web pages exist.
        int scaledPages = 0;
        for (QWidget *page : window->mainBackWidget()->findChildren<AWebInteractWidget *>())
            scaledPages += page->geometry() == QRect(QPoint(0, 0), scaled);
        EXPECT_EQ(scaledPages, 2);
    }
    // scaleFactor is not among kProperties, so TearDown would leave it at 1.5 for the following
    // tests.
    qApp->setProperty("scaleFactor", QVariant());
}

TEST_F(LivingRoomTest, RestoreMutesTheChatAndStoresTheLinkmicOfTheRoom)
{
    Lesson lesson;
    lesson.roomMuted = true;
    ASSERT_TRUE(open(lesson));
    window->resetUi();
    // A value the restore must overwrite. With the property unset, the check for "0" could not
    // tell a value replaced from one filled in.
    qApp->setProperty("linkmicLogId", "stale");
    // Cleared after resetUi, so the one praise status request expected below can be put down to
    // the restore.
    ASSERT_TRUE(sim.clearRequests());
    testsupport::LogCapture log;
    LivingRoomTestAccess::restoreNow(*window);
    EXPECT_TRUE(log.has("m_livingParams =="));
    EXPECT_FALSE(log.has("room-sign-secret"));
    EXPECT_TRUE(window->isRoomActive());
    EXPECT_TRUE(window->isImMuted());
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "0");
    EXPECT_EQ(qApp->property("linkmicStudentId").toString(), "0");
    EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/praise/praiseStatus") == 1; }));
    // Leaving takes back what the restore set: both the active state and the muted chat, so the
    // next lesson does not start out muted.
    window->beforeLeaveRoom(false);
    EXPECT_FALSE(window->isRoomActive());
    EXPECT_FALSE(window->isImMuted());
}

// Runs one test of a session program on the X server, with its pictures
// going to work (KWO_LIVING_ROOM_SHOT, put back afterwards).
testsupport::ProgramRun runPicturing(const testsupport::XvfbServer &server, const QString &program, const char *test,
                                     const testsupport::TempDir &tmp, const QString &work, int timeoutMs)
{
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. Checking isNull() below puts back exactly what was there before.
    const QByteArray saved = qgetenv("KWO_LIVING_ROOM_SHOT");
    // Set in this process because the started program inherits its environment. The run ends
    // before the old value is put back.
    qputenv("KWO_LIVING_ROOM_SHOT", work.toLocal8Bit());
    const testsupport::ProgramRun run = testsupport::runOnDisplay(server.display(), program,
                                                                  {QStringLiteral("--gtest_filter=%1").arg(test)},
                                                                  testsupport::qstr(tmp.path()), timeoutMs);
    if (saved.isNull())
        qunsetenv("KWO_LIVING_ROOM_SHOT");
    else
        qputenv("KWO_LIVING_ROOM_SHOT", saved);
    return run;
}

TEST(LivingRoomOnAnXServer, LessonWithTheTeacherPictured)
{
    // A screen of 1920x1080 fixes the expected geometry further down: the 1434x810 window centred
    // at 243,135, as in the geometry test.
    testsupport::XvfbServer server({"-screen", "0", "1920x1080x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const QString work = testsupport::qstr(tmp.file("shots"));
    ASSERT_TRUE(QDir().mkpath(work));
    const testsupport::ProgramRun run = runPicturing(server, QString::fromUtf8(KWO_LIVING_ROOM_SESSION_PROGRAM),
                                                     "LivingRoomSession.TeacherFirstFrameShowsTheVideo", tmp, work,
                                                     120000);
    // Checked before the exit code, which says nothing about a run that was cut off at its time
    // limit.
    ASSERT_TRUE(run.finished) << "the lesson was not pictured in time";
    EXPECT_EQ(run.exitCode, 0) << run.failureReport();

    // The started program writes its window's geometry and picture into the work folder, so both
    // can be checked here after it has ended.
    QFile report(work + "/geometry.json");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonObject g = QJsonDocument::fromJson(report.readAll()).object();
    EXPECT_EQ(QRect(g["x"].toInt(), g["y"].toInt(), g["w"].toInt(), g["h"].toInt()), QRect(243, 135, 1434, 810));
    const QImage image(work + "/livingRoom.png");
    EXPECT_EQ(image.size(), QSize(1434, 810));

    const QString artefacts = screenshotFolder();
    // QFile::copy does not overwrite. Without the remove, a picture from an earlier run would make
    // the copy fail.
    QFile::remove(artefacts + "/livingRoom.png");
    EXPECT_TRUE(QFile::copy(work + "/livingRoom.png", artefacts + "/livingRoom.png"));
}

// Runs one case of another test program on an X server of its own, where
// it clicks through the server's XTest; its pictures land in `work`.
void expectClicksOnAnXServer(const char *program, const char *testCase, int boundMs, const QString &work)
{
    testsupport::XvfbServer server({"-screen", "0", "1920x1080x24"});
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    testsupport::TempDir tmp;
    const testsupport::ProgramRun run = runPicturing(server, QString::fromUtf8(program), testCase, tmp, work, boundMs);
    ASSERT_TRUE(run.finished) << "the clicks were not made in time";
    EXPECT_EQ(run.exitCode, 0) << run.failureReport();
    // gtest also exits with 0 when a test skips itself, so the output is searched as well;
    // otherwise clicks that were never made would count as a pass.
    EXPECT_FALSE(run.output.contains(QStringLiteral("[  SKIPPED ]"))) << run.failureReport();
}

// Real pointer clicks at the tool bar's volume and mark buttons in the sit
// layout while the link-mic window is up, at each window size.
TEST(LivingRoomOnAnXServer, RealClicksReachTheToolBarBesideTheLinkMicWindow)
{
    testsupport::TempDir work;
    // The limit of 180000 ms, three minutes, covers the whole started program, which goes through
    // several window sizes.
    expectClicksOnAnXServer(KWO_LIVING_ROOM_SESSION_PROGRAM, "LinkMicInTheSitLayout.TheToolBarStaysWithinReach", 180000,
                            testsupport::qstr(work.path()));
}

// Real pointer clicks at the team result's chest, the evaluation card and
// the invitation to talk while the invitation waits for its answer.
TEST(LivingRoomOnAnXServer, RealClicksReachThePopUpsBesideAnUnansweredInvitation)
{
    testsupport::TempDir work;
    // This program gets four minutes instead of three, as the case clicks through several pop-ups
    // one after another.
    expectClicksOnAnXServer(KWO_LIVING_ROOM_CARTOON_PROGRAM,
                            "CartoonPopUps.TheInvitationLeavesTheOtherPopUpsControlsToThePointer", 240000,
                            testsupport::qstr(work.path()));
}

// A real pointer click on the chat bar's send button in the group class's
// lecturer room while the student's microphone is on (the strip over the
// video's bottom shows).
TEST(LivingRoomOnAnXServer, ARealClickOnSendWithTheMicrophoneOnSendsTheLine)
{
    testsupport::TempDir work;
    const QString shots = testsupport::qstr(work.path());
    expectClicksOnAnXServer(KWO_LIVING_ROOM_CARTOON_PROGRAM, "MicrophoneStrip.ARealClickOnSendSendsTheLine", 180000,
                            shots);
    // Reached even when the clicks failed, since a fatal failure inside the helper returns from
    // the helper alone. A picture that was taken is then still there to look at.
    const QString artefacts = screenshotFolder();
    QFile::remove(artefacts + "/microphoneStrip.png");
    QFile::copy(shots + "/microphoneStrip.png", artefacts + "/microphoneStrip.png");
}

} // namespace
