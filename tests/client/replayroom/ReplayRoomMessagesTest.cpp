// The replay window's recorded messages, chat and trace dots: what reaches
// the dispatcher and when, what a replay leaves for the next, and the
// controller's messages.
#include "ReplayRoomTest.h"

#include "common/ClassroomCodeTable.h"

using namespace replayroomtest;

namespace {

TEST_F(ReplayRoomTest, RecordedMessagesAreFilteredBeforeTheDispatcher)
{
    showLesson(302);
    const struct
    {
        long type;
        QString body;
        const char *logged;
    } cases[] = {
        {1000003, recorded(1000003, {}), "Playback: ignore playback msg:"},
        {1000005, QStringLiteral("no separator"), "Playback: unknown body format"},
        {1000005, QStringLiteral("1|{\"other\":1}"), nullptr},
        {1000005, QStringLiteral("1|not json"), nullptr},
    };
    for (const auto &c : cases) {
        testsupport::LogCapture log;
        window->onPlaybackMsg(c.type, c.body);
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.logged;
        }
        EXPECT_FALSE(log.has("ReplayRoom:Receive Signal Message:")) << c.type;
    }
    EXPECT_EQ(window->answerWidget(), nullptr);
}

// Every code of the list, and numbers beside them, as the type of a recorded
// point: the window takes on the codes that the list says the replay plays
// back, and only those (each point's message carries no code, so that
// nothing more than the taking happens).
TEST_F(ReplayRoomTest, TheReplayTakesTheCodesTheListSaysItPlaysBack)
{
    showLesson(302);
    const QString noCode = QStringLiteral("880001|{\"body\":\"{\\\"data\\\":{}}\"}");
    QList<long> types = {0, 1000000, 2020201};
    for (const int code : ClassroomCodeTable::codes())
        types << code << code + 1;
    for (const long type : types) {
        testsupport::LogCapture log;
        window->onPlaybackMsg(type, noCode);
        const bool replayed = ClassroomCodeTable::recordedAs(type, classroomrecording::Replay);
        EXPECT_TRUE(waitUntil([&] {
            return log.has("ReplayRoom: message turned away:") || log.has("Playback: ignore playback msg:");
        })) << type;
        EXPECT_EQ(log.has("ReplayRoom:Receive Signal Message:"), replayed) << type;
        EXPECT_EQ(log.has("Playback: ignore playback msg:"), !replayed) << type;
    }
}

// A recorded second of 1,000 messages: the player hands over what is due at
// each step of its clock in one go (here half of them, then the rest). The
// window handles them in their order a slice per turn of the event loop, so
// that a timer posted meanwhile (the player's clock among them) fires before
// the step's last message; it handles what was handed over and nothing
// more; a jump of the replay drops the messages still waiting.
TEST_F(ReplayRoomTest, ARecordedBurstIsHandledASliceAtATimeAtThePlayersClock)
{
    showLesson(302);
    testsupport::LogCapture log;
    const auto handled = [&] { return log.count("ReplayRoom:Receive Signal Message:"); };
    const auto step = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            window->onPlaybackMsg(1000106, recorded(1000106, {{"n", i}}));
    };
    int handledWhenTheTimerFired = -1;
    step(0, 500);
    QTimer::singleShot(0, [&] { handledWhenTheTimerFired = handled(); });
    EXPECT_LT(handled(), 500) << "the whole step was handled in one turn";
    ASSERT_TRUE(waitUntil([&] { return handled() >= 500; }));
    EXPECT_LT(handledWhenTheTimerFired, 500) << "the timer waited for the whole step";
    testsupport::processEventsFor(100);
    EXPECT_EQ(handled(), 500) << "only what was due is handled";
    const QStringList lines = log.linesWith("ReplayRoom:Receive Signal Message:");
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_TRUE(lines.at(i).contains(QStringLiteral(":%1}").arg(i))) << lines.at(i).toStdString();

    step(500, 1000);
    const int beforeTheJump = handled();
    EXPECT_LT(beforeTheJump, 1000);
    window->onCleanIM();
    testsupport::processEventsFor(100);
    EXPECT_EQ(handled(), beforeTheJump) << "messages of a moment jumped over were handled";
}

// The recorded messages follow the player's clock: a vote due at a later
// step of the clock than a recorded burst is not held back behind it; the
// burst goes on first, all of it and in order, and the vote then.
TEST_F(ReplayRoomTest, ARecordedBurstHoldsNoLaterMessageBackPastItsTime)
{
    showLesson(302);
    testsupport::LogCapture log;
    const auto handled = [&] { return log.count("ReplayRoom:Receive Signal Message:"); };
    const int burst = 500;
    for (int i = 0; i < burst; ++i)
        window->onPlaybackMsg(1000106, recorded(1000106, {{"n", i}}));
    QCoreApplication::processEvents();
    ASSERT_LT(handled(), burst);
    // The clock's next step brings the vote.
    window->onPlaybackMsg(
        1000005,
        recorded(1000005, {{"interactLogId", 56}, {"templateCode", "VOTE_TEMPLATE_3"}, {"questionId", "q-1"}}));
    EXPECT_GE(handled(), burst) << "the vote waited behind the burst";
    ASSERT_TRUE(waitUntil([&] { return window->answerWidget() != nullptr; }));
    const QStringList lines = log.linesWith("ReplayRoom:Receive Signal Message:");
    ASSERT_EQ(lines.size(), burst + 1);
    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE(lines.at(i).contains(QStringLiteral(":%1}").arg(i))) << lines.at(i).toStdString();
    EXPECT_TRUE(lines.last().contains("VOTE_TEMPLATE_3"));
}

// A replay left with recorded messages still waiting, before the first
// slice or in the middle of a burst: none of them is handled after the leave,
// in the hidden window nor in the replay entered next, whose own messages
// all come. (The window is made once and reused for every replay.)
TEST_F(ReplayRoomTest, NothingOfAReplayLeftReachesTheNextOne)
{
    const struct
    {
        const char *name;
        int turnsBeforeTheLeave;
    } cases[] = {{"messages waiting", 0}, {"during a burst", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showLesson(302);
        testsupport::LogCapture log;
        const auto handled = [&](const char *replay) {
            return log.count(QStringLiteral("\"interactLogId\":\"%1-").arg(QLatin1String(replay)));
        };
        const int burst = 200;
        for (int i = 0; i < burst; ++i)
            window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", QStringLiteral("first-%1").arg(i)}}));
        for (int turn = 0; turn < c.turnsBeforeTheLeave; ++turn)
            QCoreApplication::processEvents();
        const int handledAtTheLeave = handled("first");
        ASSERT_LT(handledAtTheLeave, burst);
        window->beforeLeaveRoom(false);
        window->hide();
        testsupport::processEventsFor(100);
        EXPECT_EQ(handled("first"), handledAtTheLeave) << "the hidden window went on with the replay left";

        showLesson(302);
        for (int i = 0; i < 3; ++i)
            window->onPlaybackMsg(1000006, recorded(1000006, {{"interactLogId", QStringLiteral("second-%1").arg(i)}}));
        ASSERT_TRUE(waitUntil([&] { return handled("second") >= 3; }));
        testsupport::processEventsFor(100);
        EXPECT_EQ(handled("first"), handledAtTheLeave) << "the next replay handled the one left";
        EXPECT_EQ(handled("second"), 3);
        window->beforeLeaveRoom(false);
        window->hide();
    }
}

TEST_F(ReplayRoomTest, TheChatShowsTheLastTwoHundredEntriesUpToABrokenOne)
{
    showLesson(302);
    QStringList entries;
    for (int i = 0; i < 250; ++i)
        entries << chatEntry(QStringLiteral("第%1条").arg(i));
    window->onCleanIM();
    window->onUpdateIM(entries);
    ASSERT_EQ(chatList()->messageCount(), 200);
    EXPECT_TRUE(chatLine(0).contains("第50条")) << chatLine(0).toStdString();
    EXPECT_TRUE(chatLine(199).contains("第249条")) << chatLine(199).toStdString();

    // An entry that is not an object is skipped; one without "|" ends the list.
    window->onCleanIM();
    EXPECT_EQ(chatList()->messageCount(), 0);
    testsupport::LogCapture log;
    window->onUpdateIM(
        {chatEntry("一"), QStringLiteral("1|[1]"), chatEntry("<b>二</b>"), QStringLiteral("broken"), chatEntry("三")});
    ASSERT_EQ(chatList()->messageCount(), 2);
    EXPECT_TRUE(chatLine(1).contains("<b>二</b>")) << "shown as typed";
    EXPECT_TRUE(log.has("Playback: unknown body format"));
    EXPECT_FALSE(log.has("<b>二</b>")) << "what students wrote stays out of the log";

    // Lessons without a chat room show nothing.
    window->onCleanIM();
    showLesson(303);
    window->onUpdateIM({chatEntry("四")});
    EXPECT_EQ(chatList()->messageCount(), 0);
}

TEST_F(ReplayRoomTest, TheControllersMessagesReachTheWindowAndNeitherOwnsTheOther)
{
    auto controller = std::make_unique<ReplayRoomController>();
    controller->setHttpOperator(http.get());
    window->connectController(controller.get());
    ReplayRoomTestAccess::setLesson(*window, lessonParams(302));
    qApp->setProperty("courseTypeFlag", "1");
    window->showReplayRoom();
    // Showing asks for the student's marks of the lesson.
    ASSERT_TRUE(waitUntil([&] {
        return testsupport::jsonArray(sim.requests((kBase + "user/live/marker/list").toStdString())).size() == 1;
    }));

    emit controller->signal_playback_msg(
        1000005, recorded(1000005, {{"interactLogId", 60}, {"templateCode", "VOTE_TEMPLATE_2"}}));
    EXPECT_NE(window->answerWidget(), nullptr);
    const QJsonObject marks{{"success", true}, {"data", QJsonArray{}}};
    emit controller->signalMarkerList(marks);
    EXPECT_EQ(window->markInfo(), marks);
    emit controller->signal_update_im({chatEntry("五")});
    EXPECT_EQ(chatList()->messageCount(), 1);
    emit controller->signal_clean_im();
    EXPECT_EQ(chatList()->messageCount(), 0);
    const QJsonArray points{QJsonObject{{"seekTime", 62}}};
    emit PlayerWrapper::instance()->getPlayBack()->signal_feedback_breakpoints(points);
    EXPECT_EQ(window->breakpoints(), points);

    // Another controller replaces the first.
    ReplayRoomController other;
    window->connectController(&other);
    emit controller->signal_update_im({chatEntry("六")});
    EXPECT_EQ(chatList()->messageCount(), 0);
    emit other.signal_update_im({chatEntry("七")});
    EXPECT_EQ(chatList()->messageCount(), 1);
    window->connectController(controller.get());

    // The window goes first: the controller stays; then the other way round.
    QPointer<ReplayRoomController> alive = controller.get();
    window.reset();
    EXPECT_TRUE(alive);
    window = std::make_unique<ReplayRoom>(nullptr);
    window->connectController(controller.get());
    controller.reset();
    window->showReplayRoom();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReplayRoomTest, TraceDotsCarryTheStudentTheTimeAndTheReplayLiveType)
{
    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot_Y);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    window->slotAddDot_Y(QJsonObject{{"eventId", "e-1"}});
    ASSERT_EQ(dots.size(), 1);
    const QJsonObject dot = dots.at(0).at(0).toJsonObject();
    EXPECT_EQ(dot.value("eventId"), "e-1");
    EXPECT_EQ(dot.value("userId"), "7");
    EXPECT_EQ(dot.value("liveType"), 2);
    EXPECT_GE(qint64(dot.value("timestamp").toDouble()), before);
}

TEST_F(ReplayRoomTest, ThePlayersButtonsOpenTheMarkerListWhichLeavingEmpties)
{
    PlayBack *player = PlayerWrapper::instance()->getPlayBack();
    const QJsonArray points{QJsonObject{{"msgType", 1}, {"showTime", "00:05"}, {"seekTime", 5}},
                            QJsonObject{{"msgType", 2}, {"showTime", "01:02"}, {"seekTime", 62}}};
    emit player->signal_feedback_breakpoints(points);
    // The mark button is wired with the controller.
    ReplayRoomController controller;
    window->connectController(&controller);
    showLesson(303);
    AInteractiveMarkupWidget *markers = window->markupWidget();
    ASSERT_NE(markers, nullptr);
    EXPECT_FALSE(markers->isVisible());
    EXPECT_EQ(markers->interactList()->count(), 2);
    EXPECT_EQ(markers->size(), window->mainBackWidget()->size());

    QSignalSpy dots(window.get(), &ReplayRoom::sigAddDot);
    emit player->signal_btn_interact_clicked();
    EXPECT_TRUE(markers->isVisible());
    EXPECT_EQ(markers->pageStack()->currentIndex(), 1);
    EXPECT_EQ(markers->tabWidget()->currentIndex(), 1);
    emit player->signal_btn_mark_clicked();
    ASSERT_EQ(dots.size(), 2);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_114");
    EXPECT_EQ(dots.at(1).at(0).toString(), "KWOZXJSDZXZB_115");
    EXPECT_EQ(QJsonDocument::fromJson(dots.at(1).at(1).toString().toUtf8()).object().value("qvzStudentId"), "7");

    // A vote covers the video: the list steps aside.
    window->onPlaybackMsg(1000005, recorded(1000005, {{"interactLogId", 62}, {"templateCode", "VOTE_TEMPLATE_1"}}));
    EXPECT_FALSE(markers->isVisible());

    window->beforeLeaveRoom(false);
    EXPECT_EQ(window->markupWidget(), markers) << "the list stays for the next replay";
    EXPECT_EQ(markers->interactList()->count(), 0);
    EXPECT_TRUE(window->breakpoints().isEmpty());
}

} // namespace
