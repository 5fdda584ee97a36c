#pragma once

// The end-to-end case of one platform: the run, the hook, the broker's and
// the server's view, and the step pictures. The case drives the client only
// through its automation socket and checks each step by what the school
// server received, what the broker carried and what the windows show.
// Split over LessonEndToEnd.cpp (the run, the waits and what the server, the
// broker and the logs saw) and LessonEndToEndSteps.cpp (what the student
// does in a lesson).

#include "AutomationClient.h"
#include "ChildProcess.h"
#include "DemoRun.h"
#include "LessonScript.h"
#include "MqttTap.h"
#include "SchoolSim.h"
#include "StepShots.h"
#include "XPointer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The demo student's login, and the toast of a classroom without network.
inline constexpr char kDemoPhone[] = "13800000000";
inline constexpr char kDemoPassword[] = "Demo1234";
inline constexpr char kOfflineToast[] = "网络未连接，请检查网络设置";

class LessonEndToEnd : public ::testing::Test
{
protected:
    // name: the output folder's (the platform's unless given).
    void startRun(const std::string &platform, const std::string &name = {}, bool ownGroup = false);

    void TearDown() override;

    // What the run sent leaves in the case's output folder, to compare one
    // build's lesson with another's: the school server's record of requests,
    // one a line as their form without values (requests.txt: method, path,
    // the names of the query's fields, of the headers and of the body's
    // fields), and what the broker carried, one message a line (broker.txt,
    // the signalling form made readable).
    void keepRecord();

    // The picture of a named top-level window (or the active one).
    void shot(const std::string &step, const QString &window);

    // As the free waitUntil, but gives up at once when the client is gone:
    // run.sh has ended (it ends with the client) or the hook's connection
    // closed; nothing the test waits for can come any more.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs = 250);

    // The named widget's picture has content and changes (by more than
    // minShare of its pixels) from one second to the next twice in a row
    // within timeoutMs, so that a layout that settles once, or a first
    // picture after an empty one, is not taken for a moving picture. The
    // last picture grabbed lands in *last.
    bool keepsChanging(const QString &name, double minShare, int timeoutMs, QImage *last);

    bool visible(const QString &name) { return m_hook.visible(name); }
    bool waitVisible(const QString &name, int timeoutMs);
    bool clicked(const QString &name, int index = -1);
    // A student's click on the widget: the pointer of the X server the
    // case runs on moves to the middle of the widget's place on the screen
    // and clicks there, so the click reaches whatever lies on top at that
    // place, as a real click does (the hook's own click would reach the
    // widget even where another covers it).
    bool pointerClicked(const QString &name);
    // The student's way back by the mouse alone: the pointer comes into the
    // window (its title slides in under a moving pointer), goes to the back
    // button's place and clicks there; the exit confirmation shows. A
    // failure names the widget that lay at that place.
    void backByPointer(const QString &window, const QString &back);
    // The texts of the visible widgets of that name.
    QStringList texts(const QString &name);

    // The requests the school server recorded whose path ends with suffix.
    QJsonArray requestsEndingWith(const QString &suffix) const;

    // Waits for a request on the school server whose path ends with suffix;
    // the matching requests.
    QJsonArray waitRequests(const QString &suffix, int timeoutMs);

    // The teacher printed this line (e.g. "demo-teacher lesson start"); the
    // group lesson's teacher is "group-teacher".
    bool waitTeacherLine(const std::string &line, int timeoutMs, const std::string &teacher = "demo-teacher");

    // What the broker carried on topics ending with topicEnd, for a failure
    // message (each text shortened).
    std::string brokerTexts(const std::string &topicEnd);

    // A broker message whose topic ends with topicEnd and whose text holds
    // part, after the first `from` messages; its index or -1. The text is
    // the signalling form "<type>|<JSON>" made readable (see readable()).
    int waitBroker(const std::string &topicEnd, const std::string &part, size_t from, int timeoutMs);

    // A paced run's teacher may play the steps up to this index of its
    // script (from each entry's start): the case raises it as it checks
    // them, so that a slow machine holds the lesson back instead of
    // checking a step after the next one came, and a step held so plays as
    // soon as it is let through (the lesson goes at the case's pace, not at
    // its script's times).
    void pace(size_t lastStep);

    // The lesson's script.
    QJsonObject script() const;

    // The teacher's lines since its latest "lesson start".
    std::string sinceLatestStart();

    // Waits until the teacher played the step of that name (since the
    // latest entry).
    bool waitPlayed(const QString &name, int timeoutMs);

    // The latest sequence number the school server gave a request.
    qint64 lastSeq() const;

    // The paths of the requests after `after`, for a failure message.
    QString pathsAfter(qint64 after) const;

    // A request after `after` whose path ends with suffix and whose body or
    // query holds part.
    bool waitRequestAfter(qint64 after, const QString &suffix, const QString &part, int timeoutMs);

    bool toastShows(const QString &text);

    // Plays along one step: waits until the teacher sent it, then checks
    // its message on the broker and what it shows at once (the teacher's
    // timeline does not wait for the test); the request it causes is
    // checked after the lesson (checkRequests), as the school server keeps
    // them.
    void checkStep(const LessonStep &step, const QJsonObject &scriptStep, const StepReading *reading,
                   const StepText *text, const std::string &topic);

    // Plays along the lesson: each step of the script (in its order) is
    // checked by its entry of the table, and by its reading and its text if
    // it has one; then the student does what afterStep does at that step.
    void playSteps(const std::vector<LessonStep> &steps, const std::vector<StepReading> &readings,
                   const std::vector<StepText> &textChecks, const std::function<void(const std::string &)> &afterStep);

    // Every step's request reached the school server after the entry.
    void checkRequests(const std::vector<LessonStep> &steps, qint64 enteredAt);

    // The rooms of the simulated RTC world into which the student's camera
    // or microphone goes, as their other members see it ("?" when the
    // world's control socket does not answer).
    QStringList publishingRooms();

    // The room of the lesson on the run's back end, as its script names it.
    QString backEndRoom() const;

    // On the link-mic card the student raises a hand; the teacher puts the
    // student on the link-mic, and the student's camera and microphone go
    // into the lesson's room of the run's back end.
    void raiseHandAndPublish();

    // The link-mic over, the student publishes into no room.
    void publishesNothing(const std::string &step);

    void logIn();

    void pickStudentAndSeeCourses();

    void enterLesson();

    void teacherTileMoves();

    // The sit layout at the window's smallest size, as a student's window
    // gets it: the hook resizes the shown classroom. The chat column stands
    // beside the courseware (4:3), as wide as the teacher's tile above it.
    void sitLayoutSettlesAt1024(const std::string &when);

    void answerVote();

    // Sends a chat line; it must be on the broker, and the teacher's answer
    // must come into the chat list.
    void chatBothWays(const QString &line);

    // The broker goes away for 5 s; the room stays open, the signalling
    // reconnects, and what is sent after the broker is back arrives.
    void brokerOutage();

    // The probe's port is closed for 5 s: the classroom says the network is
    // gone, and the lesson goes on.
    void probeOutage();

    // The back button and the exit confirmation, whose "退出" the student
    // clicks with the pointer, over whatever pop-ups are still up: the
    // course list comes back.
    void leaveClassroom(const std::string &step);

    // The replay's back button and its exit confirmation, "退出" clicked with
    // the pointer: the main window comes back.
    void leaveReplay(const std::string &step);

    // The teacher ends the lesson; the classroom stays open.
    void classOff();

    void classOffAndLeave();

    // The student leaves the lesson's classroom.
    void leaveAfterClassOff();

    // The last lines of the client's log files that hold needle.
    static std::string linesWith(const std::string &text, const std::string &needle);

    static std::string lastLines(const std::string &text, std::size_t most);

    std::string clientLogLines(const std::string &needle, std::size_t most);

    // The client's log files of the whole run stay small.
    void checkClientLogSize();

    void watchReplay();

    // No log file of the run holds a secret of the demo data in clear.
    void checkLogsHoldNoSecret();

    std::string m_platform;
    std::string m_output;
    std::unique_ptr<DemoRun> m_run;
    std::unique_ptr<StepShots> m_shots;
    std::unique_ptr<testsupport::SchoolSim> m_sim;
    std::unique_ptr<MqttTap> m_tap;
    testsupport::AutomationClient m_hook;
    testsupport::ChildProcess m_spareBroker;
    std::unique_ptr<testsupport::XPointer> m_pointer;
    std::string m_mediaLog;
    // The lesson the case plays along: its teacher's name in the run, its
    // script, the prefix of its steps' pictures, and the broker's first
    // message of the latest entry.
    std::string m_teacher = "demo-teacher";
    std::string m_lessonPath = lessonFile("demo-lesson.json");
    std::string m_shotPrefix = "step-";
    // Whether the teachers play at the case's pace (pace()) rather than at
    // their script's times.
    bool m_paced = false;
    size_t m_tapFrom = 0;
    // The school server's latest request before the latest entry.
    qint64 m_seqFrom = 0;
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
};
