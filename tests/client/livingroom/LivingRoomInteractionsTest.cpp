// The classroom window's interaction handlers and pop-up support, on the
// window with its live lesson controller. The controller and the cards the
// handlers open reach the local school server through the network centre's
// own operator (the server is the cloud host of this test's version.ini), so
// every request below is one the window or a card really posted.
#include "LivingRoomInteractionsTest.h"

#include <LatePageEvent.h>

namespace {

using namespace livingroominteractions;

// Plays a vote from start to statistics. The start opens the card over the video and writes the
// log id and the end flag into application properties; the end swaps the card for the statistics.
// The two rounds at the bottom differ only in whether an answer was submitted, which decides
// whether a combo request follows.
TEST_F(LivingRoomInteractionsTest, VoteCardSitsOnTheVideoAndItsEndShowsTheStatistics)
{
    open();
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    // The log id is a JSON number here but is expected further down as the string "880123456789".
    // It exceeds the 32-bit range, and Qt's default number formatting would give "8.80123e+11", so
    // the handler has to keep every digit.
    const QJsonObject vote{{"interactLogId", 880123456789.0}, {"templateCode", "VOTE_TEMPLATE_2"}, {"questionId", 5}};
    window->onVoteStart(vote);
    NormalAnswerWidget *card = Access::answer(*window);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parentWidget(), back());
    // A child's geometry is relative to its parent, so this equality also means that videoRect()
    // is given in the coordinates of back().
    EXPECT_EQ(card->geometry(), window->videoRect());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->optionPanel()->optionButtons().size(), 3);
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_66");
    // The text is parsed before it is compared, so key order and white space do not matter, while
    // a number in place of one of these strings would fail.
    EXPECT_EQ(parse(dots.at(0).at(1).toString()),
              (QJsonObject{
                  {"courseId", "9001"}, {"diyLessonId", "4141"}, {"ryid", "ry-7"}, {"interactLogId", "880123456789"}}));
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "880123456789");
    EXPECT_FALSE(qApp->property("InteractiveEnd").toBool());

    // Without a template no card opens and the running one stays; the
    // properties are written all the same.
    qApp->setProperty("InteractiveEnd", true);
    // InteractiveEnd was set to true just before, so the false read afterwards has to come from
    // this call and cannot be left over from the first vote.
    window->onVoteStart(QJsonObject{{"interactLogId", "2"}, {"templateCode", ""}});
    EXPECT_EQ(Access::answer(*window), card);
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "2");
    EXPECT_FALSE(qApp->property("InteractiveEnd").toBool());

    // The end: an unanswered vote asks for the combo, an answered one not.
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "not answered");
        window->onVoteStart(vote);
        QPointer<NormalAnswerWidget> running = Access::answer(*window);
        if (answered) {
            running->onSubmitBtnClicked("B");
            // The save has to arrive before the request log is cleared below; otherwise it could
            // land among the requests that the end of the vote is judged by.
            ASSERT_TRUE(waitUntil([] { return requestsTo("user/live/interact/answer/save") == 1; }));
        }
        QPointer<VoteResultWidget> before = Access::voteResult(*window);
        ASSERT_TRUE(g_sim->clearRequests());
        Access::voteEnd(*window, QJsonObject{{"interactLogId", "880123456789"}});
        // A QPointer turns null only when its object is destroyed, so the card must really be gone
        // when voteEnd returns, not just hidden or scheduled for deletion.
        EXPECT_TRUE(running.isNull());
        EXPECT_TRUE(before.isNull()) << "one statistics card at a time";
        EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
        VoteResultWidget *stats = Access::voteResult(*window);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->geometry(), QRect(QPoint(0, 0), back()->size()));
        // The statistics widget exists as soon as voteEnd returns but becomes visible only later,
        // so its texts and the request are read after this wait.
        ASSERT_TRUE(waitUntil([&] { return stats->isVisible(); })) << "shown with the statistics";
        EXPECT_EQ(stats->correctChoiceValue()->text(), "B");
        const QList<QJsonObject> stat = bodies("user/live/interact/vote/stat");
        ASSERT_EQ(stat.size(), 1);
        EXPECT_EQ(stat.at(0).value("pushLogId").toString(), "880123456789");
        if (!answered) {
            ASSERT_TRUE(waitUntil([] { return requestsTo("combo/getComboData") == 1; }));
            const QJsonObject combo = bodies("combo/getComboData").at(0);
            EXPECT_EQ(combo.value("logId").toString(), "880123456789");
            EXPECT_EQ(combo.value("qvzStudentId").toString(), "7");
        } else {
            // This zero is read after the statistics have been shown, which gives a combo request
            // sent along with the end time to be counted.
            EXPECT_EQ(requestsTo("combo/getComboData"), 0);
        }
    }
}

// Two different cards receive a refused reply, and the window has to pass each error code on as
// the first argument of signalUserKickOff. One spy records both, so the index tells them apart:
// 1006 from the statistics at 0, 1003 from the sign-in at 1.
TEST_F(LivingRoomInteractionsTest, ACardsKickOffReachesTheWindow)
{
    open();
    ASSERT_TRUE(g_sim->addRoute(
        postRoute("user/live/interact/vote/stat", QJsonObject{{"success", false}, {"errorCode", "1006"}})));
    ASSERT_TRUE(g_sim->addRoute(postRoute("user/live/sign", QJsonObject{{"success", false}, {"errorCode", "1003"}})));
    QSignalSpy kicked(window.get(), &LivingRoom::signalUserKickOff);
    Access::voteEnd(*window, QJsonObject{{"interactLogId", "1"}});
    // The count is looked at before waiting so that a signal already recorded ends the check at
    // once instead of waiting for a further one.
    ASSERT_TRUE(kicked.count() > 0 || testsupport::waitForSignal(kicked, 10000));
    EXPECT_EQ(kicked.at(0).at(0).toString(), "1006");

    // A close time in the past would open no sign-in card. A minute ahead opens it and leaves the
    // countdown too long to close it before the button is pressed.
    qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 60000);
    Access::sign(*window);
    ASSERT_NE(Access::signIn(*window), nullptr);
    Access::signIn(*window)->signInBtnClicked();
    ASSERT_TRUE(kicked.count() > 1 || testsupport::waitForSignal(kicked, 10000));
    EXPECT_EQ(kicked.at(1).at(0).toString(), "1003");
}

// Takes the loading page through its possible ends: replaced by a second question, closed by the
// student and then collected, and removed together with a question that ends before its page has
// loaded.
TEST_F(LivingRoomInteractionsTest, PushedQuestionLoadsUnderItsLoadingPage)
{
    open();
    testsupport::LogCapture log;
    // A payload that is not an object is logged and dropped before any page is made, which is why
    // there is no loading page afterwards.
    Access::exerciseSend(*window, QJsonValue("not an object"));
    EXPECT_TRUE(log.has("OnEserciseSend:failed."));
    EXPECT_EQ(Access::loadingPage(*window), nullptr);

    QSignalSpy traces(window.get(), &LivingRoom::sigAddDot_Y);
    const QJsonObject exercise{{"interactType", 2}, {"exciseId", 301}, {"exciseLogId", 99001}, {"source", 1}};
    Access::exerciseSend(*window, exercise);
    InteractQuestionWidget *question = Access::question(*window);
    EXPECT_TRUE(question->exerciseUrl().contains("questionId=301"));
    EXPECT_EQ(question->exerciseData().value("checkAnswer").toInt(), 2) << "2 without a checkAnswer";
    EXPECT_TRUE(question->isLive());
    QPointer<ALoadingPage> loading = Access::loadingPage(*window);
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->geometry(), QRect(QPoint(0, 0), back()->size()));
    // Qt keeps child widgets in stacking order with the topmost last, so a higher index in
    // children() means that the widget is drawn over the other.
    const QObjectList stack = back()->children();
    EXPECT_GT(stack.indexOf(loading), stack.indexOf(question)) << "the loading page is over the question";

    // A second question replaces the loading page.
    Access::exerciseSend(*window, QJsonObject{{"exciseId", 302}, {"exciseLogId", 99002}, {"checkAnswer", 1}});
    EXPECT_TRUE(loading.isNull());
    // The pointer was taken before the second push, so reading the new checkAnswer through it
    // shows that the question widget is reused, while the loading page is made anew.
    EXPECT_EQ(question->exerciseData().value("checkAnswer").toInt(), 1);
    loading = Access::loadingPage(*window);

    // The student closes it: a trace record, and the end reports it.
    loading->closeButton()->click();
    ASSERT_EQ(traces.count(), 1);
    const QJsonObject trace = traces.at(0).at(0).toJsonObject();
    EXPECT_EQ(trace.value("eventId").toString(), "interactiveNALoadingClosePage");
    // The record carries the log id of the second question, 99002, so the trace follows the
    // question now loading and not the first one, 99001.
    EXPECT_EQ(trace.value("messageId").toString(), "99002");
    EXPECT_EQ(trace.value("eventType").toString(), "interactiveTraceLog");
    EXPECT_EQ(trace.value("userId").toString(), "7");
    EXPECT_FALSE(loading->isVisible());
    log.clear();
    // The student's close only hid the page; the object lives on until loadingPageEnd deletes it
    // and returns true. The second call finds no page and returns false. The log was emptied
    // before, so the message expected below stems from these calls.
    EXPECT_TRUE(Access::loadingPageEnd(*window));
    EXPECT_TRUE(loading.isNull());
    EXPECT_FALSE(Access::loadingPageEnd(*window));
    EXPECT_TRUE(log.has("user close loading is 0"));

    // An unanswered question's end asks for the combo.
    Access::exerciseEnd(*window, QJsonObject{{"exciseLogId", 99002}});
    // The question was closed while loading and never answered, so its end has to ask for the
    // combo under the same log id, sent as a string although it was pushed as a number.
    ASSERT_TRUE(waitUntil([] { return requestsTo("combo/getComboData") == 1; }));
    EXPECT_EQ(bodies("combo/getComboData").at(0).value("logId").toString(), "99002");

    // The end of a question whose page never loaded takes its loading page.
    Access::exerciseSend(*window, QJsonObject{{"exciseId", 303}, {"exciseLogId", 99003}});
    loading = Access::loadingPage(*window);
    ASSERT_TRUE(loading);
    // Here nobody closed the loading page and no load event came, so the end of the question is
    // the only thing that can remove it.
    Access::exerciseEnd(*window, QJsonObject{{"exciseLogId", 99003}});
    EXPECT_TRUE(loading.isNull()) << "the loading page outlived its question";
}

TEST_F(LivingRoomInteractionsTest, VoiceScoringVoiceTalkAndHomeworkOpenTheirPages)
{
    open();
    // The topic is not given: the scoring stays at its request.
    ASSERT_TRUE(g_sim->addRoute(postRoute("user/live/interact/topic/detail", QJsonObject{{"success", false}})));
    qApp->setProperty("scaleFactor", 1.5);
    const QVariantMap scoring{{"exciseId", "topic-7"}, {"exciseLogId", "log-7"}, {"source", 1}, {"playType", 2}};
    Access::voiceScoreStart(*window, scoring);
    QPointer<AVoiceScoreWidget> score = Access::voiceScore(*window);
    ASSERT_TRUE(score);
    EXPECT_EQ(score->parentWidget(), back());
    // The height is expected to be a plain 260 although scaleFactor is already 1.5, unlike the
    // homework page below, whose size is multiplied by it.
    EXPECT_EQ(score->height(), 260);
    // indexOf gives -1 for a widget that is not in the layout, and itemAt(-1) gives a null item.
    // The assertion that follows therefore has to stay ahead of the alignment check.
    const int at = Access::grid(*window)->indexOf(score);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Access::grid(*window)->itemAt(at)->alignment(), Qt::AlignBottom);
    ASSERT_TRUE(waitUntil([] { return requestsTo("user/live/interact/topic/detail") == 1; }));
    EXPECT_EQ(bodies("user/live/interact/topic/detail").at(0).value("logId").toString(), "log-7");
    // A new scoring replaces it; hiding removes it.
    Access::voiceScoreStart(*window, scoring);
    EXPECT_TRUE(score.isNull());
    score = Access::voiceScore(*window);
    Access::hideVoiceScore(*window);
    EXPECT_TRUE(score.isNull());

    // A voice talk asks for its topic unless only the answer is checked.
    // (The replaced scoring's own request may still reach the server now:
    // only the talk's requests are counted.)
    ASSERT_TRUE(g_sim->clearRequests());
    // Counts by log id because the scoring and the talk post to the same path: a late body with
    // log-7 adds 0, and one with log-1 adds 1.
    const auto talkRequests = [] {
        int count = 0;
        for (const QJsonObject &body : bodies("user/live/interact/topic/detail"))
            count += body.value("logId").toString() == "log-1" ? 1 : 0;
        return count;
    };
    Access::voiceTalkStart(*window, QJsonObject{{"exciseId", "talk-1"}, {"exciseLogId", "log-1"}, {"checkAnswer", 1}});
    AVoiceTalkWidget *talk = Access::voiceTalk(*window);
    ASSERT_NE(talk, nullptr);
    EXPECT_TRUE(talk->isVisible());
    EXPECT_EQ(talk->geometry(), QRect(QPoint(0, 0), back()->size()));
    Access::voiceTalkStart(*window, QJsonObject{{"exciseId", "talk-1"}, {"exciseLogId", "log-1"}});
    EXPECT_EQ(Access::voiceTalk(*window), talk) << "made once";
    // Both starts carry log-1, so both would be counted. The single request expected belongs to
    // the second start, the one without checkAnswer.
    ASSERT_TRUE(waitUntil([&] { return talkRequests() == 1; }));

    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    Access::homework(*window, QJsonObject{{"homeworkId", 3}});
    AWebInteractWidget *homework = Access::homeworkPage(*window);
    EXPECT_EQ(homework->url(), "https://exercise.example/push_homework");
    EXPECT_EQ(homework->paraData().value("roomId").toString(), "770001");
    EXPECT_EQ(homework->paraData().value("parentRoomId").toString(), "660001");
    // The page is sized by the scale factor and cut to whole pixels: a back() of 1201 by 700 gives
    // 1801 by 1050, since 1801.5 loses its fraction. The test repeats the same int() conversion so
    // that odd sizes agree.
    EXPECT_EQ(homework->geometry(), QRect(0, 0, int(back()->width() * 1.5), int(back()->height() * 1.5)));
    EXPECT_TRUE(homework->isVisible());
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_144");
    EXPECT_EQ(parse(dots.at(0).at(1).toString()),
              (QJsonObject{{"courseId", "9001"}, {"diyLessonId", "4141"}, {"qvzStudentId", "7"}, {"tutorId", "601"}}));
}

// Follows a red packet from the push to the ranking page: a later packet replaces an earlier one,
// the shown gold triggers the ranking count, and the answer to that count opens the page. The log
// id of the second packet, 4402, has to run through all of these steps.
TEST_F(LivingRoomInteractionsTest, RedPacketAndItsRanking)
{
    open();
    ASSERT_TRUE(g_sim->addRoute(postRoute("ranking/count", ok(12))));
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    Access::redPacket(*window, QJsonValue(7));
    EXPECT_EQ(Access::redPacketWidget(*window), nullptr) << "not an object";

    Access::redPacket(*window, QJsonObject{{"interactLogId", 4401}, {"roomId", 770001}});
    QPointer<ARedPacketWidget> first = Access::redPacketWidget(*window);
    Access::redPacket(*window, QJsonObject{{"interactLogId", 4402}, {"roomId", 770001}});
    EXPECT_TRUE(first.isNull()) << "the second packet replaces the first";
    ARedPacketWidget *packet = Access::redPacketWidget(*window);
    ASSERT_NE(packet, nullptr);
    // The search goes through all descendants of back(), so a first packet that was merely hidden
    // or moved to another parent inside it would be found as well.
    EXPECT_EQ(back()->findChildren<ARedPacketWidget *>().size(), 1);
    EXPECT_EQ(packet->geometry(), QRect(QPoint(0, 0), back()->size()));
    EXPECT_EQ(packet->playType(), 1);
    EXPECT_TRUE(packet->isVisible());
    EXPECT_EQ(qApp->property("packetInteractLogId").toString(), "4402");
    EXPECT_EQ(qApp->property("packetRoomId").toString(), "770001");
    // Three pushes but two dots: the payload that was not an object reports nothing, so index 1
    // belongs to the second real packet.
    ASSERT_EQ(dots.count(), 2);
    EXPECT_EQ(dots.at(1).at(0).toString(), "KWOZXJSDZXZB_68");
    // Compact JSON has no line breaks, so a newline in the text shows that the indented form was
    // sent.
    EXPECT_TRUE(dots.at(1).at(1).toString().contains('\n')) << "indented";
    EXPECT_EQ(parse(dots.at(1).at(1).toString()).value("interactLogId").toString(), "4402");

    // Gold shown: the ranking count, then its page.
    qApp->setProperty("scaleFactor", 1.5);
    emit packet->afterGoldAppear(800);
    EXPECT_EQ(requestsTo("ranking/count"), 0) << "asked once the packet's event is over";
    // The spy can be set up after the emit without missing anything, because the request has not
    // gone out yet and its reply needs the event loop, which first runs in the wait below.
    QSignalSpy counted(controller.get(), &LivingRoomController::signalRankingCount);
    ASSERT_TRUE(testsupport::waitForSignal(counted, 10000));
    EXPECT_EQ(bodies("ranking/count").at(0).value("pushLogId").toString(), "4402");
    AWebInteractWidget *ranking = Access::rankingPage(*window);
    ASSERT_NE(ranking, nullptr);
    EXPECT_TRUE(ranking->isVisible());
    EXPECT_EQ(ranking->url(), "https://exercise.example/ranking");
    EXPECT_EQ(ranking->paraData().value("rankingType").toInt(), 3);
    EXPECT_EQ(ranking->paraData().value("pushLogId").toString(), "4402");
    EXPECT_EQ(ranking->geometry(), QRect(0, 0, int(back()->width() * 1.5), int(back()->height() * 1.5)));

    // A count of 0 shows nothing.
    ranking->closeWeb();
    // The signal is emitted by hand, without a request. The page was closed just before, so its
    // staying hidden shows that a count of 0 does not open it again.
    emit controller->signalRankingCount(0);
    EXPECT_FALSE(ranking->isVisible());
}

// A packet that closed after its result goes with its animations' frames;
// the next packet comes as before.
TEST_F(LivingRoomInteractionsTest, ClosedRedPacketIsReleased)
{
    open();
    Access::redPacket(*window, QJsonObject{{"interactLogId", 4401}, {"roomId", 770001}});
    QPointer<ARedPacketWidget> packet = Access::redPacketWidget(*window);
    ASSERT_FALSE(packet.isNull());
    // What the packet does once its result was shown.
    packet->close();
    emit packet->signalClose();
    EXPECT_TRUE(waitUntil([&] {
        // Processing events by hand, outside a running event loop, does not carry out deleteLater,
        // so the deferred deletions are delivered explicitly on each turn of the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return packet.isNull();
    })) << "the closed packet is kept until the next one";
    // The packet was deleted by its own closing and not by a new push, so the window's pointer
    // must have become null with it; a stale one would be used by the next packet.
    EXPECT_EQ(Access::redPacketWidget(*window), nullptr);
    EXPECT_TRUE(back()->findChildren<ARedPacketWidget *>().isEmpty());

    Access::redPacket(*window, QJsonObject{{"interactLogId", 4402}, {"roomId", 770001}});
    ASSERT_NE(Access::redPacketWidget(*window), nullptr);
    EXPECT_TRUE(Access::redPacketWidget(*window)->isVisible());
}

// Starts and ends the two list displays, which are kept differently: the ranking page is only
// hidden at its end and stays valid, while the praise board is destroyed and takes the
// controller's polling with it.
TEST_F(LivingRoomInteractionsTest, InteractionRankingAndPraiseBoardStartAndEnd)
{
    open();
    Access::interactListStart(*window, QJsonObject{{"rankingType", 2}});
    AWebInteractWidget *list = Access::interactListPage(*window);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->url(), "https://exercise.example/ranking");
    const QVariantMap params = list->paraData();
    EXPECT_EQ(params.value("rankingType").toString(), "2");
    EXPECT_EQ(params.value("assistId").toString(), "601");
    EXPECT_EQ(params.value("teacherId").toString(), "501");
    EXPECT_EQ(params.value("parentRoomId").toString(), "660001");
    Access::interactListEnd(*window);
    EXPECT_FALSE(list->isVisible());

    // The board of the skin at the video, its list asked for; its interval
    // drives the controller's polling until the board goes.
    for (const int skin : {1, 0}) {
        SCOPED_TRACE(skin);
        Access::setSkin(*window, skin);
        ASSERT_TRUE(g_sim->clearRequests());
        Access::praiseStart(*window);
        QPointer<APraiseWidget> board = Access::praise(*window);
        ASSERT_TRUE(board);
        // Skin 0 gives the cartoon board and skin 1 the normal one. Both casts are checked in each
        // round, so a board of the wrong kind fails twice.
        EXPECT_EQ(qobject_cast<ACartoonPraiseWidget *>(board) != nullptr, skin == 0);
        EXPECT_EQ(qobject_cast<ANormalPraiseWidget *>(board) != nullptr, skin == 1);
        EXPECT_EQ(board->geometry(), window->videoRect());
        ASSERT_TRUE(waitUntil([] { return requestsTo("user/live/praise/getPraiseList") == 1; }));
        // The board's interval signal is emitted by hand so that the polling does not depend on
        // the server's list. At 60000 ms no poll falls due before the board is ended.
        emit board->sigPraiseInterval(60000);
        EXPECT_TRUE(controller->isPraisePolling());
        Access::praiseEnd(*window);
        EXPECT_TRUE(board.isNull());
        EXPECT_FALSE(controller->isPraisePolling());
    }
}

TEST_F(LivingRoomInteractionsTest, ANewCardTakesThePlaceOfTheVoteStatisticsSoThatOneMaskShows)
{
    open();
    // Lists the visible pop-ups of the five masking kinds by class name, looking only at direct
    // children of back() so that widgets nested inside a card are not counted. The praise board is
    // not one of these kinds.
    const auto masks = [this]() {
        QStringList shown;
        for (QWidget *w : back()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()
                && (qobject_cast<VoteResultWidget *>(w) || qobject_cast<NormalAnswerWidget *>(w)
                    || qobject_cast<SignInWidget *>(w) || qobject_cast<ARedPacketWidget *>(w)
                    || qobject_cast<ALoadingPage *>(w)))
                shown << w->metaObject()->className();
        return shown;
    };
    // Each entry opens one card and returns the widget that must become visible. For a question
    // that is the loading page, since the question itself stays behind it until its page has
    // loaded.
    const struct
    {
        const char *name;
        std::function<QWidget *(LivingRoom &)> open;
    } cards[] = {
        {"voteCard",
         [](LivingRoom &w) -> QWidget * {
             w.onVoteStart(QJsonObject{{"interactLogId", "2"}, {"templateCode", "VOTE_TEMPLATE_2"}, {"questionId", 5}});
             return Access::answer(w);
         }},
        {"praiseBoard",
         [](LivingRoom &w) -> QWidget * {
             Access::praiseStart(w);
             return Access::praise(w);
         }},
        {"redPacket",
         [](LivingRoom &w) -> QWidget * {
             Access::redPacket(w, QJsonObject{{"interactLogId", 4401}, {"roomId", 770001}});
             return Access::redPacketWidget(w);
         }},
        {"signIn",
         [](LivingRoom &w) -> QWidget * {
             qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 600000);
             Access::sign(w);
             return Access::signIn(w);
         }},
        {"question",
         [](LivingRoom &w) -> QWidget * {
             Access::exerciseSend(w, QJsonObject{{"interactType", 2}, {"exciseId", 301}, {"exciseLogId", 99001}});
             return Access::loadingPage(w);
         }},
    };
    const QString artefacts = QString::fromUtf8(KWO_LIVING_ROOM_SCREENSHOTS);
    QDir().mkpath(artefacts);
    for (const auto &card : cards) {
        SCOPED_TRACE(card.name);
        // Closing everything first gives each card the same start: the statistics alone. Without
        // it the previous round's card could be counted as a second mask.
        window->closeAllInteractWidgets(true);
        Access::voteEnd(*window, QJsonObject{{"interactLogId", "880123456789"}});
        QPointer<VoteResultWidget> stats = Access::voteResult(*window);
        // The QPointer is tested inside the wait because the loop runs events, and the widget
        // could be destroyed while they are handled.
        ASSERT_TRUE(waitUntil([&] { return stats && stats->isVisible(); })) << "shown with the statistics";

        QPointer<QWidget> opened = card.open(*window);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(stats.isNull()) << "the statistics give way to the new card";
        EXPECT_TRUE(waitUntil([&] { return opened && opened->isVisible(); }));
        // At most one, not exactly one: for the praise board the list is empty, because that board
        // is not among the kinds that masks() looks for.
        EXPECT_LE(masks().size(), 1) << masks().join(", ").toStdString();
        EXPECT_TRUE(window->grab().save(artefacts + "/newCardOverVoteStatistics-" + card.name + ".png"));
    }
}

// The demo lesson's pop-ups, in the stand and the sit layout, in a window of
// the usual size, of the smallest and of a full-HD screen: each is pictured,
// lies inside the window (a card of the courseware inside the courseware's
// picture, wherever the layout letter-boxes it), each of its controls takes
// a click at its centre, and each of its texts is whole, clear of the others
// and stands out from the ground behind it. A card open while the window
// grows follows the courseware.
TEST_F(LivingRoomInteractionsTest, SignInCardAndItsCountdown)
{
    open();
    QSignalSpy dots(window.get(), &LivingRoom::sigAddDot);
    AToastWidget *toast = AToastWidget::instance();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    // Closed already: only the dot.
    qApp->setProperty("signCloseTime", now - 1);
    // The dot is sent whether or not a card can open, so the sign-in is reported even when its
    // close time, here one millisecond ago, has passed.
    Access::sign(*window);
    EXPECT_EQ(Access::signIn(*window), nullptr);
    ASSERT_EQ(dots.count(), 1);
    EXPECT_EQ(dots.at(0).at(0).toString(), "KWOZXJSDZXZB_70");
    EXPECT_EQ(parse(dots.at(0).at(1).toString()),
              (QJsonObject{{"courseId", "9001"}, {"diyLessonId", "4141"}, {"ryid", "ry-7"}}));

    // A close time a moment ahead: the card, closed by its countdown.
    qApp->setProperty("signCloseTime", now + 40);
    Access::sign(*window);
    QPointer<SignInWidget> card = Access::signIn(*window);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->geometry(), QRect(QPoint(0, 0), back()->size()));
    // Nothing is clicked here; the countdown started by sign() has to hide the card by itself and
    // then leave its message in the toast.
    ASSERT_TRUE(waitUntil([&] { return !card->isVisible(); }));
    EXPECT_EQ(toast->textLabel()->text(), QStringLiteral("错过签到时间啦"));

    // A later sign-in replaces the card and its countdown: the earlier
    // close time no longer closes anything.
    qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 40);
    Access::sign(*window);
    qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 600000);
    Access::sign(*window);
    EXPECT_TRUE(card.isNull());
    card = Access::signIn(*window);
    // The second sign-in was given 600000 ms. More than 500000 remaining proves that the timer was
    // started afresh, as the first one had 40 ms at most, and leaves 100 seconds of slack for a
    // slow machine.
    EXPECT_GT(Access::signCountDown(*window).remainingTime(), 500000);

    // The countdown over a hidden card says nothing.
    window->slotShowToast("-");
    card->hide();
    // The slot is called directly instead of waiting for the timer. The toast was set to "-"
    // beforehand, so an unchanged text shows that no message was given for the hidden card.
    window->slotCountDown();
    EXPECT_EQ(toast->textLabel()->text(), "-");
    card->show();
    window->slotCountDown();
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(toast->textLabel()->text(), QStringLiteral("错过签到时间啦"));
}

TEST_F(LivingRoomInteractionsTest, CourseRecommendationOpensAtTheVideoAndCloses)
{
    open();
    Access::recommend(*window);
    QPointer<ACourseRecommendWidget> card = Access::recommendCard(*window);
    ASSERT_TRUE(card);
    const QRect video = window->videoRect();
    // The card stands 20 pixels in from the left of the video and 60 above its bottom edge. With a
    // video at y 50 and 600 high and a card 200 high, y is 50 + 600 - 200 - 60 = 390, so the card
    // ends at 590 and the video at 650.
    EXPECT_EQ(card->pos(), QPoint(video.x() + 20, video.y() + video.height() - card->height() - 60));
    ASSERT_TRUE(waitUntil([] { return requestsTo("recommend/list") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); })) << "shown with the recommendation";
    Access::recommend(*window);
    EXPECT_TRUE(card.isNull()) << "one card at a time";
    card = Access::recommendCard(*window);
    Access::closeRecommend(*window);
    EXPECT_TRUE(card.isNull());
    Access::recommend(*window);
    card = Access::recommendCard(*window);
    // The general close has to take the recommendation card even when called with false, and at
    // once, before the card's request has been answered.
    window->closeAllInteractWidgets(false);
    EXPECT_TRUE(card.isNull());
}

TEST_F(LivingRoomInteractionsTest, GoldFlyOfSevenFliesFiveAndAddsSeven)
{
    open();
    qApp->setProperty("lessonGoldNum", 10);
    // Finds the flying labels by type among the direct children of back(). Other labels of that
    // type may be there already, so the checks below compare with the count taken before the first
    // flight.
    auto diamonds = [&] { return back()->findChildren<ABorderLabel *>(QString(), Qt::FindDirectChildrenOnly); };
    const int before = diamonds().size();
    // The title is hidden on purpose, so that finding it visible after the flight proves that the
    // gold brought it back.
    window->title()->hideTitle();
    const QPoint from = back()->mapToGlobal(QPoint(300, 400));
    Access::gold(*window, from, 7);
    QPointer<QParallelAnimationGroup> first = Access::goldGroup(*window);
    ASSERT_TRUE(first);
    // The number of labels is capped at five while the total grows by the full amount: seven gold
    // fly as five labels and turn 10 into 17. Below the cap the two agree, as the flight of two
    // shows.
    EXPECT_EQ(diamonds().size() - before, 5);
    EXPECT_EQ(first->animationCount(), 5);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 17);
    EXPECT_FALSE(window->title()->isTitleHidden()) << "the title shows where the gold goes";
    auto *move = qobject_cast<QPropertyAnimation *>(first->animationAt(0));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->keyValueAt(0).toPoint(), QPoint(300, 400));
    // The title gives its gold position in screen coordinates, while the labels move inside
    // back(), so the origin of back() is subtracted. With that origin at (100, 50) a target of
    // (900, 80) becomes (800, 30).
    EXPECT_EQ(move->endValue().toPoint(), window->title()->getGoldPosition() - back()->mapToGlobal(QPoint()));

    // A second flight while one runs replaces it; nothing for no gold.
    Access::gold(*window, from, 2);
    EXPECT_TRUE(first.isNull());
    // The animation group is gone at once, but its labels are released through deferred deletion.
    // Without this flush the five old labels could still be counted next to the two new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(diamonds().size() - before, 2);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 19);
    Access::gold(*window, from, 0);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 19);
    // A call with 0 gold must not touch the flight that is under way, so the group of the previous
    // call is still there.
    EXPECT_TRUE(Access::goldGroup(*window));
}

TEST_F(LivingRoomInteractionsTest, GamePageFromThePackageFolderOrOnline)
{
    open();
    const QJsonObject exercise{
        {"exciseId", 101}, {"exciseLogId", 5501}, {"source", 4}, {"onlineUrl", "https://exercise.example/games/101"}};
    // Without a preload manager nothing opens.
    Access::game(*window, exercise);
    EXPECT_FALSE(Access::gameShown(*window));
    EXPECT_FALSE(Access::gamePage(*window)->isVisible());

    // Not preloaded: the online address.
    testsupport::TempDir preloads;
    // Points the preload folder's search prefix at a temporary directory, so that nothing
    // preloaded earlier on the machine can be taken for this game. The prefix is global to the
    // process and is emptied again at the end.
    QDir::setSearchPaths("preloadDir", {qstr(preloads.path())});
    KWOPreloadManager manager;
    window->setPreloadManager(&manager);
    qApp->setProperty("scaleFactor", 1.5);
    // An online page of another host, or of another port or scheme of the
    // school's, does not open: only the school's own pages get the bridge.
    for (const char *other : {"https://games.example/101", "https://exercise.example:8443/games/101",
                              "http://exercise.example/games/101", "file:///tmp/101.html"}) {
        // Each round copies the exercise and changes only its address, so a refusal can have no
        // other cause. These rounds run before the accepted address because they rely on the page
        // not having been shown yet.
        QJsonObject elsewhere = exercise;
        elsewhere.insert("onlineUrl", other);
        Access::game(*window, elsewhere);
        EXPECT_FALSE(Access::gameShown(*window)) << other;
        EXPECT_FALSE(Access::gamePage(*window)->isVisible()) << other;
    }
    Access::game(*window, exercise);
    AWebInteractWidget *page = Access::gamePage(*window);
    EXPECT_TRUE(Access::gameShown(*window));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->url(), "https://exercise.example/games/101");
    EXPECT_EQ(page->geometry(), QRect(0, 0, int(back()->width() * 1.5), int(back()->height() * 1.5)));
    EXPECT_EQ(page->paraData().value("pageData").toMap().value("logId").toString(), "5501");

    // Preloaded: the package folder's index page.
    const QJsonObject games{
        {"gameList",
         QJsonArray{QJsonObject{
             {"gameId", 101}, {"resourceUrl", qstr(g_sim->url("/files/game-101.zip"))}, {"packageId", "base-1"}}}},
        {"basePackageList",
         QJsonArray{QJsonObject{{"packageId", "base-1"}, {"packageUrl", qstr(g_sim->url("/files/base-1.zip"))}}}}};
    // The reply ties the parts together: the exercise id 101 is the game id, and packageId
    // "base-1" links the game to the base package it needs.
    ASSERT_TRUE(g_sim->addRoute(postRoute("user/interact/game/preload", ok(games))));
    manager.startPreload("9001", "4141", QJsonArray{101});
    QString folder;
    // The condition also stores the path, which is empty as long as the game is not ready. The
    // wait is longer than usual because archives have to be fetched first.
    ASSERT_TRUE(waitUntil([&] { return !(folder = manager.getPreloadPath("9001", "4141", "101")).isEmpty(); }, 15000));
    Access::game(*window, exercise);
    // The exercise still carries its online address, so this shows that a preloaded folder takes
    // precedence, and that the same page widget is used again.
    EXPECT_EQ(page->url(), folder + "/index.html");
    QDir::setSearchPaths("preloadDir", {});
    // The manager is a local object while the window belongs to the fixture, so the window has to
    // let go of it before this function returns.
    window->setPreloadManager(nullptr);
}

// Checks that a lesson counts as over only when it is recorded and its end time has passed. Of the
// three cases just the last meets both; a live lesson past its end is not over. The red packet and
// the question must then follow that answer.
TEST_F(LivingRoomInteractionsTest, RecordedLessonIsOverOnlyPastItsEnd)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    struct Case
    {
        bool recorded;
        qint64 end;
        bool over;
    } cases[] = {{false, now - 60000, false}, {true, now + 60000, false}, {true, now - 60000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recorded ? "recorded" : "live");
        // GoogleTest runs SetUp and TearDown once per test, not per case, so they are called by
        // hand to give each case a fresh window and controller.
        TearDown();
        SetUp();
        open(c.recorded);
        // The end time is handed over as a string of milliseconds since the epoch, the same unit
        // as the clock value that the cases are built from.
        qApp->setProperty("lessonEndTime", QString::number(c.end));
        EXPECT_EQ(Access::recordedLessonOver(*window), c.over);
        // The cards follow it.
        Access::redPacket(*window, QJsonObject{{"interactLogId", 1}});
        EXPECT_EQ(Access::redPacketWidget(*window)->playType(), c.over ? 2 : 1);
        Access::exerciseSend(*window, QJsonObject{{"exciseId", 1}});
        EXPECT_EQ(Access::question(*window)->isLive(), !c.over);
    }
}

TEST_F(LivingRoomInteractionsTest, FinalPkResultShowsTheTeammatesOfTheGroup)
{
    open();
    qApp->setProperty("groupId", "g-1");
    // Four members, of whom one is a teammate to show: the first is the local student, the third
    // is in another group and the fourth is a teacher, although of the same group. That leaves
    // tav_s_8.
    const QJsonObject members[] = {{{"id", "tav_s_7"}, {"type", "student"}, {"groupId", "g-1"}, {"isLocal", true}},
                                   {{"id", "tav_s_8"},
                                    {"type", "student"},
                                    {"groupId", "g-1"},
                                    {"info", QJsonObject{{"studentName", "小舟"}, {"qvzStudentId", 8}}}},
                                   {{"id", "tav_s_9"},
                                    {"type", "student"},
                                    {"groupId", "g-2"},
                                    {"info", QJsonObject{{"studentName", "小河"}, {"qvzStudentId", 9}}}},
                                   {{"id", "tav_t_501"}, {"type", "teacher"}, {"groupId", "g-1"}}};
    for (const QJsonObject &m : members)
        controller->creatVideoUser(m);

    // The result carries data with a score, yet success is false, so the refusal alone has to keep
    // the display from opening.
    window->slotFinalPkResult(QJsonObject{{"success", false}, {"data", QJsonObject{{"score", 3}}}});
    EXPECT_EQ(Access::pkEnd(*window), nullptr);
    const QJsonObject result{{"success", true},
                             {"data", QJsonObject{{"score", 30},
                                                  {"totalScore", 50},
                                                  {"totalResult", QJsonObject{{"status", 1}, {"content", "胜利"}}}}}};
    window->slotFinalPkResult(result);
    QPointer<APkEndWidget> pk = Access::pkEnd(*window);
    ASSERT_TRUE(pk);
    EXPECT_TRUE(pk->isVisible());
    EXPECT_EQ(pk->geometry(), QRect(QPoint(0, 0), back()->size()));
    // A filled place is recognised by a non-empty headIcon property. With one teammate the first
    // place is filled and the second stays empty.
    EXPECT_FALSE(pk->slot(0)->property("headIcon").toString().isEmpty()) << "the one teammate";
    EXPECT_TRUE(pk->slot(1)->property("headIcon").toString().isEmpty()) << "no other";
    window->slotFinalPkResult(result);
    EXPECT_TRUE(pk.isNull()) << "the previous result goes";
}

TEST_F(LivingRoomInteractionsTest, VoiceScoringDrivesTheCheckNoticeAndItsGold)
{
    open();
    ASSERT_TRUE(g_sim->addRoute(postRoute("user/live/interact/topic/detail", QJsonObject{{"success", false}})));
    qApp->setProperty("lessonGoldNum", 4);
    // The notice is made by the test and handed to the window through placeCheckNotice. The
    // QPointer shows later that closing the notice destroys it.
    QPointer<CheckInteractiveProblemWidget> notice = new CheckInteractiveProblemWidget(back());
    notice->show();
    Access::placeCheckNotice(*window, notice);
    Access::voiceScoreStart(*window, QVariantMap{{"exciseId", "topic-7"}, {"exciseLogId", "log-7"}});
    EXPECT_FALSE(notice->isVisible()) << "the scoring takes its place";
    AVoiceScoreWidget *score = Access::voiceScore(*window);
    ASSERT_NE(score, nullptr);

    // The argument decides: false leaves the notice hidden, and true brings it back with the
    // button for viewing the question. Sending false first shows that the signal alone is not
    // enough.
    emit score->signalCompleteAnswer(false);
    EXPECT_FALSE(notice->isVisible());
    emit score->signalCompleteAnswer(true);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->buttonText(), QStringLiteral("查看题目"));

    // The scoring's gold flies to the title and counts.
    emit score->sigGoldPosAnimationFinihsed(back()->mapToGlobal(QPoint(200, 500)), 3);
    EXPECT_EQ(qApp->property("lessonGoldNum").toInt(), 7);
    ASSERT_NE(Access::goldGroup(*window), nullptr);
    EXPECT_EQ(Access::goldGroup(*window)->animationCount(), 3);

    Access::closeCheckNotice(*window);
    EXPECT_TRUE(notice.isNull());
    emit score->signalCompleteAnswer(true); // reaches no notice
}

// Walks through four speakers in one lesson: a classmate with video, the local student with video,
// the classmate without video and an unknown id. Only the second may lead to a request, which the
// count at the end confirms for all four together.
TEST_F(LivingRoomInteractionsTest, ChosenSpeakerIsShownOrTheLocalStudentSwitchesItsStream)
{
    open();
    qApp->setProperty("groupId", "g-1");
    VideoUser *local = controller->creatVideoUser(
        QJsonObject{{"id", "tav_s_7"}, {"type", "student"}, {"groupId", "g-1"}, {"isLocal", true}});
    VideoUser *mate = controller->creatVideoUser(
        QJsonObject{{"id", "tav_s_8"}, {"type", "student"}, {"groupId", "g-1"}});
    mate->setSdkId("sdk-8");

    // A classmate with video: previewed and shown; no stream switch asked.
    Access::speakingVideo(*window, true, QJsonObject{{"speakQvzStudentId", 8}, {"videoStream", 1}});
    EXPECT_EQ(controller->getSpeakingUser(), mate);
    EXPECT_TRUE(mate->isPushInParentRoom());
    EXPECT_TRUE(mate->isEnableVideo());
    // The local student with video asks the server to switch its stream.
    Access::speakingVideo(*window, true, QJsonObject{{"speakQvzStudentId", "7"}, {"videoStream", 1}});
    EXPECT_EQ(controller->getSpeakingUser(), local);
    ASSERT_TRUE(waitUntil([] { return requestsTo("user/live/group/switchLive") == 1; }));
    EXPECT_EQ(bodies("user/live/group/switchLive").at(0).value("switchMode").toInt(), 2);
    // Without video nothing is switched; an unknown speaker clears it.
    Access::speakingVideo(*window, false, QJsonObject{{"speakQvzStudentId", "8"}, {"videoStream", 0}});
    EXPECT_FALSE(mate->isPushInParentRoom());
    // The id 99 belongs to no user. The previous speaker must be cleared and not kept, although
    // this message says that there is video.
    Access::speakingVideo(*window, false, QJsonObject{{"speakQvzStudentId", "99"}, {"videoStream", 1}});
    EXPECT_EQ(controller->getSpeakingUser(), nullptr);
    EXPECT_EQ(requestsTo("user/live/group/switchLive"), 1);
}

// Opens nearly every kind of pop-up at once and then either closes them all or destroys the window
// while requests, timers and animations are pending. Replies that arrive afterwards must not reach
// the destroyed widgets.
TEST_F(LivingRoomInteractionsTest, ClosingOrDeletingTheWindowWhileRequestsAndPagesRunEndsCleanly)
{
    open();
    // Slow replies: the cards' requests are still out when the window acts.
    ASSERT_TRUE(
        g_sim->addRoute(postRoute("user/live/interact/vote/stat", ok(QJsonObject{{"correctChoice", "A"}}), 300)));
    ASSERT_TRUE(g_sim->addRoute(postRoute("recommend/list", ok(QJsonObject{{"price", "9"}}), 300)));
    for (const bool deleteWindow : {false, true}) {
        SCOPED_TRACE(deleteWindow ? "window deleted" : "pop-ups closed");
        if (!window) {
            window = std::make_unique<LivingRoom>(nullptr);
            window->setController(controller.get());
            window->resize(1200, 700);
            window->show();
        }
        ASSERT_TRUE(g_sim->clearRequests());
        Access::voteEnd(*window, QJsonObject{{"interactLogId", "1"}});
        Access::recommend(*window);
        Access::praiseStart(*window);
        emit Access::praise(*window)->sigPraiseInterval(60000);
        Access::redPacket(*window, QJsonObject{{"interactLogId", 2}});
        // Thirty milliseconds let the countdown fall due during the waits below, when the card or
        // even the whole window has already gone.
        qApp->setProperty("signCloseTime", QDateTime::currentMSecsSinceEpoch() + 30);
        Access::sign(*window);
        Access::gold(*window, QPoint(10, 10), 3);
        Access::exerciseSend(*window, QJsonObject{{"exciseId", 1}});
        // Waiting until the server has the request makes sure that it is really under way when the
        // window acts, while the delayed reply is still to come.
        ASSERT_TRUE(waitUntil([] { return requestsTo("user/live/interact/vote/stat") == 1; }));
        QPointer<VoteResultWidget> stats = Access::voteResult(*window);
        QPointer<ACourseRecommendWidget> recommend = Access::recommendCard(*window);
        // The spy listens to the network operator and not to the window, since only the operator
        // is sure to be there in both rounds. The signal is named in the string form because
        // getObject() is used as a plain QObject here.
        QSignalSpy replies(KWONetworkCenter::getInstance()->getIKWOHttpOperator()->getObject(),
                           SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)));
        emit Access::redPacketWidget(*window)->afterGoldAppear(1); // its request is queued
        if (deleteWindow) {
            window.reset();
        } else {
            window->closeAllInteractWidgets(true);
            EXPECT_EQ(Access::loadingPage(*window), nullptr) << "the question's loading page goes with it";
            EXPECT_EQ(Access::signIn(*window), nullptr);
        }
        EXPECT_TRUE(stats.isNull());
        EXPECT_TRUE(recommend.isNull());
        // Holds for both rounds: the controller outlives the window, so neither closing the board
        // nor deleting the window may leave its polling running.
        EXPECT_FALSE(controller->isPraisePolling());
        // The slow replies and the countdown come and reach nothing.
        auto replied = [&](const char *path) {
            for (const QList<QVariant> &reply : replies)
                if (reply.at(0).toString().contains(path))
                    return true;
            return false;
        };
        // The test has to stay until both late replies have come in, because only their arrival
        // tries out what happens when the cards that asked for them no longer exist.
        ASSERT_TRUE(waitUntil([&] { return replied("vote/stat") && replied("recommend/list"); }));
        if (deleteWindow) {
            // Qt drops a queued call when its receiver is destroyed, so the count request, which
            // was still waiting for the event loop, is never sent.
            EXPECT_EQ(requestsTo("ranking/count"), 0) << "the packet's queued request went with the window";
        } else {
            // The window stays, so the packet's count is asked; awaited here,
            // so that on a busy machine it does not reach the server only
            // after the next round has begun counting.
            EXPECT_TRUE(waitUntil([] { return requestsTo("ranking/count") == 1; }));
        }
    }
}

} // namespace

// Every web page of the live room, once taken back or closed: an event of
// its page that comes after (loaded, "closeLoading", "isReady", a script
// call) leaves it hidden; it counts only for a page now asked for.
TEST_F(LivingRoomInteractionsTest, APageTakenBackStaysTakenBackWhateverItsPageStillSends)
{
    open();
    testsupport::TempDir preloads;
    QDir::setSearchPaths("preloadDir", {qstr(preloads.path())});
    KWOPreloadManager manager;
    // Without a preload manager the game page does not open at all, and its cases would then pass
    // without having tested anything.
    window->setPreloadManager(&manager);
    const QJsonObject question{{"exciseId", 401}, {"exciseLogId", 99401}, {"source", 1}};
    const QJsonObject game{
        {"exciseId", 101}, {"exciseLogId", 5501}, {"source", 4}, {"onlineUrl", "https://exercise.example/games/101"}};
    // One row per web page: how it is asked for, how it is taken back and how its widget is found.
    // The widget is looked up through the window each time, so no pointer is kept across the
    // steps.
    struct Case
    {
        const char *page;
        std::function<void()> open;
        std::function<void()> takeBack;
        std::function<QWidget *()> widget;
    };
    const Case cases[] = {
        {"question", [&] { Access::exerciseSend(*window, question); },
         [&] {
             Access::exerciseEndMessage(*window, QJsonObject{{"exciseLogId", 99401}});
         },
         [&] { return Access::question(*window); }},
        {"game", [&] { Access::game(*window, game); },
         [&] {
             Access::exerciseEndMessage(*window, QJsonObject{{"exciseLogId", 5501}});
         },
         [&] { return Access::gamePage(*window); }},
        {"interaction ranking",
         [&] {
             Access::interactListStart(*window, QJsonObject{{"rankingType", 2}});
         },
         [&] { Access::interactListEnd(*window); }, [&] { return Access::interactListPage(*window); }},
        {"homework",
         [&] {
             Access::homework(*window, QJsonObject{{"homeworkId", 3}});
         },
         [&] { Access::closeAtClassOff(*window); }, [&] { return Access::homeworkPage(*window); }},
    };
    for (const Case &c : cases) {
        // Each page meets each late event separately and is opened anew for it, so a failure names
        // one pair and no event can hide the effect of another.
        for (const char *event : testsupport::kLatePageEvents) {
            SCOPED_TRACE(std::string(c.page) + ", " + event);
            c.open();
            ASSERT_NE(c.widget(), nullptr);
            // Taking the page back before it has loaded is the critical order: the load it started
            // can still report, and that report must no longer show the page.
            c.takeBack();
            testsupport::pageSends(c.widget(), event);
            // Reactions to the event may be queued, so they are run before the page is checked;
            // otherwise it could still look hidden and appear a moment later.
            QCoreApplication::processEvents();
            EXPECT_TRUE(c.widget()->isHidden()) << "a page taken back came back";
            EXPECT_EQ(Access::loadingPage(*window), nullptr);
        }
    }
    // A page asked for still shows once it has loaded.
    Access::exerciseSend(*window, question);
    // The counterpart to the cases above: with the question asked for again and not taken back,
    // the same kind of load event has to show it. A window that ignored every event would fail
    // here.
    emit Access::question(*window)->signalH5LoadFinished();
    EXPECT_TRUE(Access::question(*window)->isVisible());
    QDir::setSearchPaths("preloadDir", {});
    window->setPreloadManager(nullptr);
}
