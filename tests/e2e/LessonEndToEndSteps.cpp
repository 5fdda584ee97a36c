/*
 * Drives the client through a lesson's course, from login over the classroom to the replay, and
 * checks each step by its traces on the school server, the broker, the teacher's output and the
 * windows. The methods build on the screen an earlier one left: enterLesson clicks the live lesson
 * button that pickStudentAndSeeCourses waited for, and leaveClassroom waits until that button is
 * back. An ASSERT_ ends only the method it stands in, so a nested step whose success the next
 * lines need is wrapped in ASSERT_NO_FATAL_FAILURE. An EXPECT_ records the failure and lets the
 * lesson go on.
 */
#include "LessonEndToEnd.h"

#include "E2eWaits.h"
#include "LessonObjectNames.h"
#include "SecretScan.h"
#include "BrokerText.h"
#include "PictureChange.h"
#include "TempDir.h"

#include "demo-teacher/ControlSocket.h"
#include "WaitScale.h"

#include <QJsonDocument>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using testsupport::AutomationClient;

// Opens a new connection for each question, so a poll that failed once can succeed the next time.
// An empty list means that the student publishes nowhere. A failed question must not look like
// that, so it gives "?", which keeps publishesNothing waiting and ends up in the failure message.
QStringList LessonEndToEnd::publishingRooms()
{
    demoteacher::ControlSocket socket(m_run->runFolder().file("rtcsim.sock"));
    std::string answer;
    std::string error;
    // The order matters: the question is asked only on an open socket, and the answer is looked at
    // only once it came. rfind with position 0 matches at the start alone, so an "ok" further
    // inside an answer does not count.
    if (!socket.open(&error) || !socket.ask("publishing tav_s_30001", &answer, &error) || answer.rfind("ok", 0) != 0)
        return {QStringLiteral("?")};
    // Cuts off the "ok" and splits the rest: "ok a b" gives the rooms a and b, and a bare "ok"
    // gives an empty list, because empty parts are skipped.
    return QString::fromStdString(answer.substr(2)).split(' ', Qt::SkipEmptyParts);
}

// A key missing at any level turns into an empty object and at last into an empty string, so
// nothing fails here; the caller has to check for an empty name.
QString LessonEndToEnd::backEndRoom() const
{
    return script()
        .value("rtc")
        .toObject()
        .value("platforms")
        .toObject()
        .value(QString::fromStdString(m_platform))
        .toObject()
        .value("room")
        .toString();
}

void LessonEndToEnd::raiseHandAndPublish()
{
    ASSERT_TRUE(waitVisible(names::linkMicRaise, 8000)) << "the link-mic card shows no raise button";
    ASSERT_TRUE(clicked(names::linkMicRaise));
    const QString room = backEndRoom();
    // Checked before the wait: publishingRooms skips empty parts, so an empty name could never be
    // found and the wait would run its full 20 s only to give a misleading message.
    ASSERT_FALSE(room.isEmpty()) << "the script names no room of " << m_platform;
    // Lives outside the condition so that the failure message can name the rooms of the last poll.
    QStringList rooms;
    EXPECT_TRUE(waitUntil(
        [&] {
            rooms = publishingRooms();
            return rooms.contains(room);
        },
        20000))
        << "on the link-mic the student publishes into \"" << rooms.join(' ').toStdString() << "\", not "
        << room.toStdString();
    shot("link-mic-on", names::classroom);
}

// Passes at the first empty answer within 8 s, which gives the client time to stop its camera and
// microphone. It does not check that the student stays silent afterwards.
void LessonEndToEnd::publishesNothing(const std::string &step)
{
    QStringList rooms;
    EXPECT_TRUE(waitUntil(
        [&] {
            rooms = publishingRooms();
            return rooms.isEmpty();
        },
        8000))
        << step << ": the student still publishes into \"" << rooms.join(' ').toStdString() << "\"";
}

void LessonEndToEnd::logIn()
{
    ASSERT_TRUE(waitVisible(names::loginPhone, 60000)) << "no login window\n" << m_run->output();
    const QJsonObject mode = m_hook.property(names::loginPassword, "echoMode");
    // 2 is QLineEdit::Password, so the field already hides its text and the password form is taken
    // to be up. If the property could not be read, the value is 0 and the switch is clicked as
    // well.
    if (mode.value("value").toInt() != 2)
        clicked(names::loginSwitchToPassword);
    ASSERT_TRUE(m_hook.type(names::loginPhone, kDemoPhone).value("ok").toBool()) << m_hook.lastError().toStdString();
    ASSERT_TRUE(m_hook.type(names::loginPassword, kDemoPassword).value("ok").toBool())
        << m_hook.lastError().toStdString();
    shot("login", names::loginWindow);
    ASSERT_TRUE(clicked(names::loginButton));
    // The click only starts the login; the recorded request shows that it left the client, and its
    // body is compared below.
    const QJsonArray logins = waitRequests("/surrogates/passport/user/login", 20000);
    ASSERT_FALSE(logins.isEmpty()) << "the login did not reach the school server";
    // What was typed reached the server as the login's phone.
    EXPECT_NE(logins.last().toObject().value("body").toString().indexOf(kDemoPhone), -1);
}

void LessonEndToEnd::pickStudentAndSeeCourses()
{
    ASSERT_TRUE(waitVisible(names::studentRow, 30000)) << "no student to pick";
    shot("students", {});
    ASSERT_TRUE(clicked(names::studentRow, 0));
    ASSERT_TRUE(waitVisible(names::liveLessonButton, 30000)) << "no running lesson on the course list";
    // Asked without a wait: the live lesson button above is the sign that the course list has
    // already been fetched.
    EXPECT_FALSE(requestsEndingWith("/user/course/v2/all").isEmpty());
    sleepMs(1000); // the course pictures are on their way
    shot("course-list", names::mainWindow);
}

// The classroom window is required, as the following steps act in it; the requests behind it are
// only expected, so a missing one is reported while the lesson goes on.
void LessonEndToEnd::enterLesson()
{
    ASSERT_TRUE(clicked(names::liveLessonButton));
    ASSERT_TRUE(waitVisible(names::classroom, 60000)) << "the classroom did not open";
    EXPECT_FALSE(waitRequests("/user/live/init", 20000).isEmpty());
    EXPECT_FALSE(waitRequests("/channel/getSignalResources", 20000).isEmpty())
        << "the SDK did not ask for the signalling resources";
    // The browser engine, opened with the classroom's first page, found
    // the OpenGL contexts shared as it needs them.
    EXPECT_EQ(clientLogLines("AA_ShareOpenGLContexts", 5), "");
    shot("classroom", names::classroom);
}

void LessonEndToEnd::teacherTileMoves()
{
    // The teacher's line comes first because it tells a teacher who never noticed the entry from a
    // tile that fails to show, and the message then carries the teacher's own output.
    ASSERT_TRUE(waitTeacherLine("demo-teacher lesson start", 30000))
        << "the demo teacher did not notice the student's entry\n"
        << m_run->teacherOutput();
    ASSERT_TRUE(waitVisible(names::teacherTile, 30000)) << "no teacher tile";
    // The teacher's camera shows his running clock: every new frame
    // changes its digits, a few dozen pixels of the small tile (well
    // under a thousandth of it), so any change counts here.
    QImage last;
    const bool moving = keepsChanging(names::teacherTile, 0.0, 20000, &last);
    // Saved whether or not the picture moved, so a failed run also leaves the last frame to look
    // at.
    m_shots->save("teacher-tile", last);
    EXPECT_TRUE(moving) << "the teacher's tile shows no moving picture";
    shot("teacher", names::classroom);
}

void LessonEndToEnd::sitLayoutSettlesAt1024(const std::string &when)
{
    // Only asks for the size; the layout may follow later, which is why the places of the widgets
    // are polled below instead of being read once.
    const QJsonObject sized = m_hook.resize(names::classroom, 1024, 718);
    ASSERT_TRUE(sized.value("ok").toBool()) << m_hook.lastError().toStdString();
    const auto rect = [&](const QString &name) {
        const QJsonObject found = m_hook.find(name);
        return QRect(found.value("x").toInt(), found.value("y").toInt(), found.value("width").toInt(),
                     found.value("height").toInt());
    };
    QRect courseware, teacher, chat;
    const bool settled = waitUntil(
        [&] {
            courseware = rect(QStringLiteral("m_coursewareVideoWidget"));
            teacher = rect(names::teacherTile);
            chat = rect(QStringLiteral("chatBackgroundWidget"));
            // The chat must share the teacher tile's left edge and width and begin right of the
            // courseware. QRect::right() is x + width - 1, so a courseware at 0 with width 800
            // ends at 799 and a chat at 800 just passes. The last term is 4:3 with room for
            // rounding: 801x600 gives 2403 - 2400 = 3 and passes, 802x600 gives 6 and does not.
            return chat.width() == teacher.width() && chat.x() == teacher.x() && courseware.right() < chat.x()
                   && qAbs(courseware.width() * 3 - courseware.height() * 4) <= 4;
        },
        5000, 100);
    shot("sit-1024x718-" + when, names::classroom);
    const auto text = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
               + std::to_string(r.height());
    };
    EXPECT_TRUE(settled) << when << ": courseware " << text(courseware) << ", teacher " << text(teacher) << ", chat "
                         << text(chat);
}

void LessonEndToEnd::answerVote()
{
    ASSERT_TRUE(waitVisible(names::voteCard, 45000)) << "no vote card\n" << m_run->teacherOutput();
    ASSERT_TRUE(waitVisible(names::voteOption, 10000)) << "the vote card has no options";
    // Answered first: the teacher closes the vote 12 s after opening it,
    // and on a busy machine a picture of the window alone can take
    // seconds.
    ASSERT_TRUE(clicked(names::voteOption, 0));
    ASSERT_TRUE(clicked(names::voteSubmit));
    shot("vote", names::classroom);
    // The card came over the broker from the teacher, on the room's down topic.
    EXPECT_GE(waitBroker("/down", "1000005|", 0, 1000), 0) << "no vote on the broker";
    // The save request proves that the click on submit took effect, which the picture of the card
    // alone would not.
    const QJsonArray answers = waitRequests("/user/live/interact/answer/save", 15000);
    ASSERT_FALSE(answers.isEmpty()) << "the vote's answer did not reach the school server";
    EXPECT_NE(answers.last().toObject().value("body").toString().indexOf("demo-vote-1"), -1)
        << "the answer is not the vote's";
    shot("vote-answered", names::classroom);
}

// Needs an open classroom and a teacher who answers chat. Both counts are taken before the line is
// sent, so the method can run several times in one lesson without taking an earlier line or answer
// for the new one.
void LessonEndToEnd::chatBothWays(const QString &line)
{
    const QString answer = chatAnswerPart();
    ASSERT_FALSE(answer.isEmpty()) << "no chat answer in the lesson script";
    // Counts the lines that contain the answer's text. With two such lines already in the list,
    // the wait below ends only at the third.
    const int answersBefore = int(texts(names::chatLine).filter(answer).size());
    // Marks the broker's messages so far; only those after it are searched, so the same line sent
    // earlier cannot satisfy the check.
    const size_t from = m_tap->count();
    ASSERT_TRUE(m_hook.type(names::chatInput, line).value("ok").toBool()) << m_hook.lastError().toStdString();
    ASSERT_TRUE(clicked(names::chatSend));
    EXPECT_GE(waitBroker("/room", line.toStdString(), from, 15000), 0)
        << "the student's chat line is not on the broker; it carried:\n"
        << brokerTexts("/room");
    // The teacher's answer: one more line than before holding the
    // answer's text.
    QStringList lines;
    const bool answered = waitUntil(
        [&] {
            lines = texts(names::chatLine);
            return lines.filter(answer).size() > answersBefore;
        },
        20000, 500);
    EXPECT_TRUE(answered) << "no answer of the teacher in the chat list: " << lines.join(" | ").toStdString();
    shot("chat", names::classroom);
}

// Stops the run's broker, starts a spare one from the same configuration and then proves by a chat
// in both directions that the signalling works again. The order is fixed: the old port must be
// closed before the new start, and the test's own listener must be back before chatBothWays relies
// on it.
void LessonEndToEnd::brokerOutage()
{
    const testsupport::RunFolder &run = m_run->runFolder();
    const pid_t broker = run.pid("broker");
    ASSERT_TRUE(testsupport::processRuns(broker));
    ASSERT_EQ(kill(broker, SIGTERM), 0);
    // Until the port refuses connections the old broker still holds it; going on earlier could
    // make the later portAccepts check succeed on the broker that is just ending.
    ASSERT_TRUE(waitUntil([&] { return !testsupport::portAccepts(run.port("broker")); }, 10000, 100));
    sleepMs(5000); // the outage itself
    EXPECT_TRUE(visible(names::classroom)) << "the classroom closed while the broker was away";
    // The same broker again on the same port, its log beside the run's.
    const std::string brokerLog = m_run->demoDir() + "/broker/mosquitto-again.log";
    // With sh -c the arguments after the command become $0 and $1, here the configuration and the
    // log, so the paths need no quoting of their own. exec replaces the shell with mosquitto, so
    // the process id of m_spareBroker is the broker's and not a shell's.
    ASSERT_TRUE(m_spareBroker.start(
        "/bin/sh", {"-c", "exec /usr/sbin/mosquitto -c \"$0\" 2>> \"$1\"", run.file("broker.conf"), brokerLog}));
    // Puts the new process id where run.pid("broker") looks, so that a later reader, such as a
    // second outage, finds the broker that now runs.
    ASSERT_TRUE(run.write("broker.pid", std::to_string(m_spareBroker.pid()) + "\n"));
    ASSERT_TRUE(waitUntil([&] { return testsupport::portAccepts(run.port("broker")); }, 10000, 100))
        << "the broker did not come back";
    // waitBroker sees only what this listener receives, so a chat line sent before it is connected
    // again could be missed although the broker carried it.
    ASSERT_TRUE(m_tap->echo(scaled(30000))) << "the test's own listener did not reconnect";
    // The client's signalling connects again by itself (its client id is
    // the signalling resources' "kwo-demo-...").
    EXPECT_TRUE(waitUntil([&] { return testsupport::readFile(brokerLog).find(" as kwo-demo-") != std::string::npos; },
                          40000, 200))
        << "the client's signalling did not reconnect";
    EXPECT_TRUE(visible(names::classroom));
    shot("broker-back", names::classroom);
    // The client's signalling reconnects by itself: its next line is
    // carried, and the teacher's answer (sent after the outage) arrives.
    chatBothWays(QStringLiteral("我回来了，老师"));
}

void LessonEndToEnd::probeOutage()
{
    ASSERT_TRUE(m_sim->setProbeOpen(false));
    const auto closedAt = std::chrono::steady_clock::now();
    // Kept in a variable and judged only after the port is open again: an assertion here would
    // leave the probe closed for the rest of the case.
    const bool told = waitUntil(
        [&] {
            for (const QString &t : texts(names::toast)) {
                if (t.contains(QString::fromUtf8(kOfflineToast)))
                    return true;
            }
            return false;
        },
        20000, 200);
    shot("network-lost", names::classroom);
    const auto closedFor = std::chrono::steady_clock::now() - closedAt;
    // Fills the outage up to 5 s. If the toast and the picture took 2 s, it sleeps 3 s more; if
    // the wait ran its full 20 s, it does not sleep at all.
    if (closedFor < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::seconds(5) - closedFor);
    ASSERT_TRUE(m_sim->setProbeOpen(true));
    EXPECT_TRUE(told) << "no toast \"" << kOfflineToast << "\" while the probe port was closed";
    EXPECT_TRUE(visible(names::classroom)) << "the classroom closed while the network was away";
}

void LessonEndToEnd::leaveClassroom(const std::string &step)
{
    ASSERT_NO_FATAL_FAILURE(backByPointer(names::classroom, names::backButton));
    shot(step + "-confirm", names::classroom);
    ASSERT_TRUE(pointerClicked(names::exitConfirm));
    // Both halves are needed: the classroom has to be gone and the course list has to be back, so
    // a window that merely closed does not pass.
    ASSERT_TRUE(waitUntil([&] { return !visible(names::classroom) && visible(names::liveLessonButton); }, 30000))
        << "a pointer click on 退出 did not leave the classroom";
    shot(step, names::mainWindow);
}

void LessonEndToEnd::leaveReplay(const std::string &step)
{
    // watchReplay ends with the exit confirmation still up. In that case the way back by the
    // pointer is skipped and the open confirmation is answered directly.
    if (!visible(names::exitConfirm))
        ASSERT_NO_FATAL_FAILURE(backByPointer(names::replayRoom, names::replayBack));
    shot(step + "-confirm", names::replayRoom);
    ASSERT_TRUE(pointerClicked(names::exitConfirm));
    ASSERT_TRUE(waitUntil([&] { return !visible(names::replayRoom) && visible(names::mainWindow); }, 30000))
        << "a pointer click on 退出 did not leave the replay";
    shot(step, names::mainWindow);
}

void LessonEndToEnd::classOff()
{
    // m_teacher chooses whose output is read; the line itself begins with "demo-teacher" for
    // either teacher.
    ASSERT_TRUE(waitTeacherLine("demo-teacher lesson end", 120000, m_teacher))
        << "the demo teacher did not end the lesson\n"
        << m_run->teacherOutput(m_teacher);
    EXPECT_GE(waitBroker("/down", "1000002|", 0, 5000), 0) << "no class off on the broker";
    // Gives the client a second to act on the class off, so that a classroom closing because of it
    // would be noticed by the next check.
    sleepMs(1000);
    EXPECT_TRUE(visible(names::classroom));
    shot("class-off", names::classroom);
}

void LessonEndToEnd::classOffAndLeave()
{
    // Without the wrapper a failed classOff would only end itself, and the student would leave a
    // lesson that had not ended.
    ASSERT_NO_FATAL_FAILURE(classOff());
    ASSERT_NO_FATAL_FAILURE(leaveAfterClassOff());
}

void LessonEndToEnd::leaveAfterClassOff()
{
    ASSERT_NO_FATAL_FAILURE(leaveClassroom("back-to-courses"));

    // Once left, the lesson asks nothing more of the school: no praise
    // poll, no room move, no entry or resources of the lesson.
    qint64 leftAt = 0;
    // The null suffix lets every path through, so leftAt becomes the highest sequence number
    // recorded once the classroom is left. Requests sent during the leaving itself are thereby not
    // counted as late.
    for (const QJsonValue &request : requestsEndingWith(QString()))
        leftAt = qMax(leftAt, request.toObject().value("seq").toVariant().toLongLong());
    // The time in which a timer or poll that outlived the classroom would show itself; a request
    // after these 5 s goes unnoticed.
    sleepMs(5000);
    const QStringList lessonPaths = {"getPraiseStar",
                                     "studentEnterRoom",
                                     "/room/login",
                                     "/live/getResources",
                                     "/live/getTempResources",
                                     "/live/getGroupResources",
                                     "/channel/getSignalResources"};
    QStringList late;
    for (const QJsonValue &value : requestsEndingWith(QString())) {
        const QJsonObject request = value.toObject();
        const QString path = request.value("path").toString();
        // With leftAt at 240, request 240 is passed over and a praise poll numbered 241 is
        // reported. Other requests after that are allowed, since the course list may go on asking
        // for its own data.
        if (request.value("seq").toVariant().toLongLong() <= leftAt)
            continue;
        for (const QString &lessonPath : lessonPaths)
            if (path.endsWith(lessonPath))
                late << path;
    }
    EXPECT_TRUE(late.isEmpty()) << "sent for the lesson after it was left: "
                                << late.join(QLatin1Char(' ')).toStdString();
}

// Starts on the main window with the course cards and ends in the replay with the exit
// confirmation open, for leaveReplay to answer.
void LessonEndToEnd::watchReplay()
{
    // The card's corner: its middle holds the lesson areas.
    const QJsonObject card = m_hook.clickAt(names::mathCourse, 20, 20);
    ASSERT_TRUE(card.value("ok").toBool()) << m_hook.lastError().toStdString();
    ASSERT_TRUE(waitVisible(names::replayButton, 30000)) << "no replay entry";
    shot("lessons", names::mainWindow);
    ASSERT_TRUE(clicked(names::replayButton, 0));
    ASSERT_TRUE(waitVisible(names::replayRoom, 60000)) << "the replay did not open";
    EXPECT_FALSE(waitRequests("/playback/records", 20000).isEmpty());
    // It plays: its picture (the recording's own running clock) keeps
    // changing; and the recorded chat shows.
    QImage last;
    // The whole room is compared here, not a small tile, so a share is asked for: in a picture of
    // 1000x800 pixels more than 400 have to change from one second to the next.
    const bool playing = keepsChanging(names::replayRoom, 0.0005, 40000, &last);
    EXPECT_TRUE(playing) << "the replay's picture does not move";
    QStringList chat;
    const bool chatShown = waitUntil(
        [&] {
            chat = texts(names::chatLine);
            return !chat.isEmpty();
        },
        60000, 500);
    // A missing chat can come from the player or from the media back end, so the message brings
    // the last lines of both logs.
    EXPECT_TRUE(chatShown) << "the replay shows no chat; the player's lines of the client log:\n"
                           << clientLogLines("PlayBack", 60) << "the media back end's last warnings:\n"
                           << lastLines(testsupport::readFile(m_mediaLog), 40);
    // The players never try JACK's output (its library once held a
    // player's thread after failing to connect).
    EXPECT_EQ(lastLines(linesWith(testsupport::readFile(m_mediaLog), "jack"), 5), "")
        << "the media back end tried JACK's output";
    shot("replay", names::replayRoom);
    // Space pauses and shows the title and the toolbar.
    ASSERT_TRUE(m_hook.key(names::replayRoom, "Space").value("ok").toBool()) << m_hook.lastError().toStdString();
    EXPECT_TRUE(waitVisible(names::replayBack, 10000)) << "the replay's title shows no back button";
    shot("replay-tools", names::replayRoom);
    // The same at the window's smallest size; space plays on and shows
    // the tools again.
    const QJsonObject sized = m_hook.resize(names::replayRoom, 1024, 718);
    ASSERT_TRUE(sized.value("ok").toBool()) << m_hook.lastError().toStdString();
    // Compares the size the hook reports after the resize, as a layout that needs more room could
    // keep the window larger than asked.
    EXPECT_EQ(sized.value("width").toInt(), 1024);
    EXPECT_EQ(sized.value("height").toInt(), 718);
    ASSERT_TRUE(m_hook.key(names::replayRoom, "Space").value("ok").toBool()) << m_hook.lastError().toStdString();
    EXPECT_TRUE(waitVisible(names::replayBack, 10000));
    shot("replay-1024x718", names::replayRoom);
    // The back button asks first. The tools hide after three seconds
    // without input, which a loaded machine can spend on the shot above:
    // a key shows them again (space only toggles pausing, which the
    // confirmation does not mind).
    ASSERT_NO_FATAL_FAILURE(backByPointer(names::replayRoom, names::replayBack));
    EXPECT_TRUE(waitVisible(names::maskCard, 10000)) << "no exit confirmation in the replay";
    // The confirmation is left unanswered on purpose of the next step: leaveReplay finds it and
    // clicks it.
    shot("replay-leave-1024x718", names::replayRoom);
}
