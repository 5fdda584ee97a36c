// The classroom window with a real live lesson controller whose requests go
// to the local school server (no SDK session): the layout choice, the entry
// geometry, the title's idle hiding, the definition choice outside a class,
// the teacher's first frame, the frameless window and the pop-ups' parent.
#include "LivingRoomTest.h"

using namespace livingroomtest;

namespace {

TEST(LivingRoomGeometry, EnterGeometryCentresOrCoversTheScreen)
{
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
        makeWindow();
        ASSERT_TRUE(sim.clearRequests());
        ASSERT_TRUE(open(c.lesson));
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
        EXPECT_TRUE(view->isVisibleTo(window.get()));
        EXPECT_FALSE(other->isVisibleTo(window.get()));
        const QJsonObject room{{"roomType", c.sit},      {"bLivingStart", c.live},
                               {"muteStatus", false},    {"welcomeTip", "欢迎来到<b>课堂</b>"},
                               {"userFlag", "tav_s_7"},  {"userName", "小溪"},
                               {"isGroupRoom", c.group}, {"courseType", c.lesson.courseType}};
        EXPECT_EQ(window->roomJson(), room);
        EXPECT_EQ(qApp->property("teacherClassOn").toBool(), c.groupStudentRequests > 0);
        EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/group/getGroupStudent") == c.groupStudentRequests; }));
        EXPECT_TRUE(waitUntil([&] { return requestsTo("user/live/special/studentList") == c.specialListRequests; }))
            << requestsTo("user/live/special/studentList");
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
            window = std::make_unique<LivingRoom>(nullptr);
            window->setController(controller.get());
            EXPECT_EQ(window->findChild<NormalRoom *>(), nullptr);
            EXPECT_EQ(window->findChild<CartoonRoom *>(), nullptr);
            if (turnsFirst) {
                ASSERT_TRUE(waitUntil([&] { return window->findChild<CartoonRoom *>() != nullptr; }, 5000));
                EXPECT_NE(window->findChild<NormalRoom *>(), nullptr);
            }
            window->resetUi();
            auto *room = window->findChild<CartoonRoom *>();
            auto *normal = window->findChild<NormalRoom *>();
            ASSERT_NE(room, nullptr);
            ASSERT_NE(normal, nullptr);
            EXPECT_EQ(room->isVisibleTo(window.get()), cartoon == 1);
            EXPECT_EQ(normal->isVisibleTo(window.get()), cartoon == 0);
            const QObjectList order = window->mainBackWidget()->children();
            EXPECT_LT(order.indexOf(normal), order.indexOf(room));
            for (QWidget *made : {static_cast<QWidget *>(room), static_cast<QWidget *>(normal)}) {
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
    window->setRestoreDelayMs(0);
    window->enterLivingRoom();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), LivingRoom::enterGeometry(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_TRUE(qApp->property("isHideTitle").toBool());
    EXPECT_FALSE(window->title()->isTitleHidden());
    EXPECT_TRUE(window->hideToolTimer()->isActive());
    EXPECT_EQ(window->hideToolTimer()->interval(), LivingRoom::HideToolMs);
    // The restore ran: the room is active and the window reports its state.
    EXPECT_TRUE(waitUntil([&] { return window->isRoomActive(); }));
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "0");

    window->hideToolTimer()->setInterval(30);
    window->mouseChanged(false);
    EXPECT_TRUE(waitUntil([&] { return window->title()->isTitleHidden(); }));
    EXPECT_FALSE(layout()->bottomBar()->isVisible());

    qApp->setProperty("chatEditFocusIn", true);
    window->mouseChanged(false);
    EXPECT_FALSE(window->title()->isTitleHidden());
    EXPECT_TRUE(layout()->bottomBar()->isVisible());
    QTest::qWait(120);
    EXPECT_FALSE(window->title()->isTitleHidden()) << "hidden while the chat input has the focus";
    EXPECT_TRUE(window->hideToolTimer()->isActive()) << "the idle wait goes on";

    qApp->setProperty("chatEditFocusIn", false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_TRUE(window->title()->isTitleHidden()) << "leaving the window hides the title at once";

    // Hidden windows report it once the room is active.
    ASSERT_TRUE(sim.clearRequests());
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
        EXPECT_EQ(toast->parentWidget(), window.get());
        EXPECT_EQ(toast->textLabel()->text(), c.toast);
        EXPECT_EQ(toast->textLabel()->textFormat(), Qt::PlainText);
        ASSERT_EQ(dots.count(), 1);
        EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_160");
        const QJsonObject value = QJsonDocument::fromJson(dots.at(0).at(1).toString().toUtf8()).object();
        EXPECT_EQ(value.value("definition").toInt(), int(c.type));
        EXPECT_EQ(value.value("courseId").toString(), "9001");
    }
}

// An analytics event goes on whole, and only its first 2 KB to the log.
TEST_F(LivingRoomTest, AnEventsLogLineIsBounded)
{
    QSignalSpy events(window.get(), &LivingRoom::sigAddDot_Y);
    const QString text(200000, QLatin1Char('e'));
    testsupport::LogCapture log;
    window->slotAddDot_Y(
        QJsonObject{{"eventId", "interactiveFEJSOrResourceError"}, {"extraValue", QJsonObject{{"message", text}}}});
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).toJsonObject().value("extraValue").toObject().value("message").toString(), text);
    ASSERT_TRUE(log.has("LivingRoom::slotAddDot_Y"));
    for (const QString &line : log.linesWith("LivingRoom::slotAddDot_Y"))
        EXPECT_LT(line.toUtf8().size(), 3 * 1024);
}

TEST_F(LivingRoomTest, TeacherFrameSetsVideoStatusAndItsAbsenceTheNetworkError)
{
    ASSERT_TRUE(open(Lesson{}));
    window->resetUi();
    window->setFirstFrameWaitMs(50);
    EXPECT_EQ(window->firstFrameTimer()->interval(), 50);

    // No frame within the wait: network error.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    EXPECT_TRUE(waitUntil([&] { return layout()->liveStatus() == 4; }));

    // The first frame stops the wait and shows the video.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 0);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    EXPECT_EQ(layout()->liveStatus(), 2);

    // A student's first frame is not the teacher's.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    window->slotFirstRemoteVideoFrame(0, "tav_s_8", 0);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    window->slotRemoteVideoStateChanged("tav_t_501", 1);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
}

TEST_F(LivingRoomTest, TheFramelessWindowFollowsTheDraggingMouse)
{
    window->resize(800, 500);
    window->move(100, 100);
    window->show();
    const QPoint start = window->pos();
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, window->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    };
    const QPoint press = start + QPoint(300, 200);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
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

TEST_F(LivingRoomTest, TheLocalMemberAloneReachesTheWindowsMicrophoneSlots)
{
    ASSERT_TRUE(open(Lesson{}));
    window->resetUi();
    window->show();
    window->slotOnUserJoin(nullptr);
    EXPECT_EQ(window->localUser(), nullptr);

    qApp->setProperty("groupId", "g-1");
    VideoUser classmate(QJsonObject{{"id", "tav_s_8"}, {"type", "student"}, {"groupId", "g-1"}});
    window->slotOnUserJoin(&classmate);
    EXPECT_EQ(window->localUser(), nullptr);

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
    window->slotShowToast("-");
    emit first->signalSpecialCourseAudioStateChange(false);
    EXPECT_EQ(toast->textLabel()->text(), "-");
    window->slotLocalComboChanged(4);
    EXPECT_EQ(second.getCombo(), 4);
    EXPECT_EQ(qApp->property("localCombo").toInt(), 4);

    // A deleted member is forgotten.
    first.reset();
    auto third = std::make_unique<VideoUser>(QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"isLocal", true}});
    window->slotOnUserJoin(third.get());
    third.reset();
    EXPECT_EQ(window->localUser(), nullptr);
    window->slotLocalComboChanged(5);
}

TEST_F(LivingRoomTest, PopUpParentKeepsItsMarginUnlessTheWindowFillsTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    qApp->setProperty("scaleFactor", 1.5);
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
        int scaledPages = 0;
        for (QWidget *page : window->mainBackWidget()->findChildren<AWebInteractWidget *>())
            scaledPages += page->geometry() == QRect(QPoint(0, 0), scaled);
        EXPECT_EQ(scaledPages, 2);
    }
    qApp->setProperty("scaleFactor", QVariant());
}

TEST_F(LivingRoomTest, RestoreMutesTheChatAndStoresTheLinkmicOfTheRoom)
{
    Lesson lesson;
    lesson.roomMuted = true;
    ASSERT_TRUE(open(lesson));
    window->resetUi();
    qApp->setProperty("linkmicLogId", "stale");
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
    window->beforeLeaveRoom(false);
    EXPECT_FALSE(window->isRoomActive());
    EXPECT_FALSE(window->isImMuted());
}

} // namespace
