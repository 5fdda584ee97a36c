// The classroom window's recorded lesson's points and the restore of a
// running lesson on entry, over the SDK bridge, our own SDK, a real broker
// and the local school server.
#include "SignalsSession.h"

#include "common/ClassroomCodeTable.h"

using namespace livingsignals;

namespace {

// A recorded lesson replays the codes the list says it plays back (five) from
// its points; anything else, or a point without its separator, is left out.
TEST_F(SignalsSession, RecordedPoints)
{
    ASSERT_TRUE(enter());
    const auto point = [](int code, const QString &body) {
        return QString::number(code) + "|" + text(QJsonObject{{"body", body}, {"time", 12}});
    };
    LogCapture log;
    window->onPendraMsg(1000005, point(1000005, message(1000005, kVote)));
    ASSERT_NE(Access::voteCard(*window), nullptr);
    EXPECT_TRUE(Access::voteCard(*window)->isVisible());

    window->onPendraMsg(1000102, point(1000102, message(1000102, QJsonObject{{"exciseLogId", "r-1"}})));
    EXPECT_TRUE(qApp->property("InteractiveEnd").toBool());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "r-1");

    window->onPendraMsg(1000102, message(1000102, QJsonObject{{"exciseLogId", "r-2"}}));
    EXPECT_TRUE(log.has("Playback: unknown body format"));
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "r-1");

    // A class start is not replayed, while the same code live is handled.
    QObject &transition = *Access::transition(*window);
    window->onPendraMsg(1000003, point(1000003, message(1000003, QJsonObject())));
    EXPECT_TRUE(log.has("Playback: ignore playback msg:"));
    EXPECT_FALSE(transition.property("assistantClassOn").isValid());
    send(1000003, QJsonObject());
    EXPECT_TRUE(transition.property("assistantClassOn").toBool());

    // Every code of the list, and the numbers beside them: the recorded
    // lesson takes on exactly those the list says it plays back (each
    // point's message carries no code, so that nothing more happens).
    QList<long> types = {0, 2020201};
    for (const int code : ClassroomCodeTable::codes())
        types << code << code + 1;
    for (const long type : types) {
        const int ignored = log.count("Playback: ignore playback msg:");
        window->onPendraMsg(type, point(int(type), text(QJsonObject{{"data", QJsonObject()}})));
        EXPECT_EQ(log.count("Playback: ignore playback msg:") > ignored,
                  !ClassroomCodeTable::recordedAs(type, classroomrecording::Lesson))
            << type;
    }
}

// A student entering a running lesson gets its vote back once the window
// has been shown for a moment.
TEST_F(SignalsSession, RestoreOpensTheRunningVote)
{
    const QJsonObject interact{{"teacherRoomExerciseStatus", true},
                               {"interactType", 1},
                               {"interactId", "q-9"},
                               {"teachingExerciseLogId", 901},
                               {"templateCode", "VOTE_TEMPLATE_3"}};
    ASSERT_TRUE(harness().sim().addRoute(postRoute(
        "user/live/v2/status", text(QJsonObject{{"success", true},
                                                {"data", QJsonObject{{"switchStream", 1},
                                                                     {"studentLecturerRoomStatus",
                                                                      QJsonObject{{"teacherRoomLiveStatus", 1},
                                                                                  {"interactStatus", interact}}}}}})
                                   .toStdString())));
    window->setRestoreDelayMs(LivingRoom::RestoreDelayMs);
    ASSERT_TRUE(openLesson());
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(Access::voteCard(*window), nullptr);
    ASSERT_TRUE(waitUntil([&] { return Access::voteCard(*window) != nullptr; }));
    EXPECT_TRUE(window->isRoomActive());
    EXPECT_TRUE(Access::voteCard(*window)->isVisible());
    EXPECT_EQ(qApp->property("InteractiveLogId").toString(), "901");
    EXPECT_FALSE(qApp->property("InteractiveEnd").toBool());
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "0");
}

// A web game is reopened only when the student has not answered it yet.
TEST_F(SignalsSession, RestoreOfAWebGame)
{
    ASSERT_TRUE(enter());
    KWOPreloadManager preloads;
    window->setPreloadManager(&preloads);
    qApp->setProperty("exerciseHost", "https://games.example/");
    for (const int answered : {1, 0}) {
        const QJsonObject interact{{"teacherRoomExerciseStatus", true},
                                   {"interactType", 2},
                                   {"interactId", 101},
                                   {"teachingExerciseLogId", "e-" + QString::number(answered)},
                                   {"source", 4},
                                   {"onlineUrl", "https://games.example/101"},
                                   {"answered", answered}};
        Access::restoreWith(*window,
                            QJsonObject{{"studentLecturerRoomStatus", QJsonObject{{"interactStatus", interact}}}});
        EXPECT_EQ(Access::gameShown(*window), answered == 0) << answered;
        EXPECT_EQ(qApp->property("exciseLogId").toString(), "e-" + QString::number(answered));
        const QJsonObject info = qApp->property("exerciseInfo").toJsonObject();
        EXPECT_EQ(info.value("exciseId").toInt(), 101);
        EXPECT_EQ(info.value("source").toInt(), 4);
    }
    window->setPreloadManager(nullptr);
}

// The link-mic of a running lesson: the local student's ended turn closes
// the pop-up, another student's turn opens it.
TEST_F(SignalsSession, RestoreOfTheLinkmic)
{
    ASSERT_TRUE(enter());
    AVideoLinkMicWidget *popup = window->linkMicWidget();
    const auto linkmic = [](int studentId, int status) {
        return QJsonObject{{"studentLecturerRoomStatus",
                            QJsonObject{{"lecturerLinkmic", QJsonObject{{"lecturerLinkmicLogId", 31},
                                                                        {"lecturerLinkmicStudentId", studentId},
                                                                        {"lecturerLinkmicStatus", status},
                                                                        {"lecturerLinkmicStudentName", "小舟"}}}}}};
    };
    send(1000017, QJsonObject{{"logId", 30}});
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    Access::restoreWith(*window, linkmic(1, 4));
    EXPECT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(qApp->property("linkmicLogId").toString(), "31");
    EXPECT_EQ(qApp->property("linkmicStudentId").toString(), "1");

    Access::restoreWith(*window, linkmic(2, 2));
    EXPECT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(qApp->property("linkmicStudentId").toString(), "2");
}

} // namespace
