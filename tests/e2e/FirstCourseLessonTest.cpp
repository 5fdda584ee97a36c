// The first course's lesson end to end: the whole demo lesson on one back
// end, the steps that go through the back end on the others.
#include "E2eWaits.h"
#include "LessonEndToEnd.h"
#include "LessonObjectNames.h"

#include <QRegularExpression>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// A paced lesson of the first course on a back end: the run, the login, the
// student and the entry; the teacher may play the first step.
class FirstCourseLesson : public LessonEndToEnd
{
protected:
    void enterPacedLesson(const std::string &platform)
    {
        m_paced = true;
        ASSERT_NO_FATAL_FAILURE(startRun(platform));
        ASSERT_NO_FATAL_FAILURE(logIn());
        ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
        ASSERT_NO_FATAL_FAILURE(pace(0));
        ASSERT_NO_FATAL_FAILURE(enterLesson());
    }

    // What depends on the back end at its steps: the teacher's camera in
    // the tile from class on, and the student's own camera and microphone
    // in the room on the link-mic, until its end.
    void backEndStep(const std::string &step)
    {
        if (step == "class-on")
            ASSERT_NO_FATAL_FAILURE(teacherTileMoves());
        if (step == "link-mic")
            ASSERT_NO_FATAL_FAILURE(raiseHandAndPublish());
        if (step == "link-mic-end")
            publishesNothing(step);
    }

    // Nothing typed reaches a log: the keys typed into the login's fields and
    // the chat's input are counted there, never named.
    void typedKeysAreCountedNotLogged()
    {
        ASSERT_TRUE(waitVisible(names::chatInput, 30000)) << "no chat input";
        ASSERT_TRUE(m_hook.type(names::chatInput, "Hello teacher 42", true).value("ok").toBool())
            << m_hook.lastError().toStdString();
        // The log handler writes as it goes; the key lines of the typing are in.
        const QRegularExpression named("Key_([A-Z0-9]|Space|Return|Enter)\\b");
        std::string keyLines;
        EXPECT_TRUE(waitUntil(
            [&] {
                keyLines = clientLogLines("KWOSingleApplication::notify", 400);
                return keyLines.find("keys counted") != std::string::npos;
            },
            20000))
            << "no key line in the client's log";
        std::istringstream lines(keyLines);
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(named.match(QString::fromStdString(line)).hasMatch()) << "a typed key was logged: " << line;
    }
};

// The whole demo lesson, with the broker and the network going away after
// its steps.
class WholeLesson : public FirstCourseLesson
{
};

TEST_F(WholeLesson, Attend)
{
    ASSERT_NO_FATAL_FAILURE(enterPacedLesson("rtc_tencent"));
    // The student's window goes to the smallest size before class on; the
    // layout settles and stays so when the lesson's first chat lines come.
    ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("before-class-on"));
    // Each card shows from its step until its end's step: a vote's or an
    // answer card's end closes it and brings the class's statistics
    // (asked of the school with the card's id); the praise board asks for
    // the praise list; the red packet's end (its countdown over, clicked or
    // not) saves the packet.
    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"greeting"},
        {"vote", nullptr, nullptr, "normalAnswer"},
        {"vote-end", "/user/live/interact/vote/stat", "demo-vote-1", "voteResult", "normalAnswer"},
        {"answer-card", nullptr, nullptr, "normalAnswer"},
        {"answer-card-end", "/user/live/interact/vote/stat", "demo-card-1", "voteResult", "normalAnswer"},
        {"praise", "/user/live/praise/getPraiseList", "demo-praise-1", "praiseBoard"},
        {"praise-end", nullptr, nullptr, nullptr, "praiseBoard"},
        {"link-mic", nullptr, nullptr, "videoLinkMic"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"red-packet", "/user/live/interact/answer/save", "demo-packet-1", "redPacket"},
        {"goodbye"},
        {"class-off"},
    };
    // The class on marks the lecturer's class as on in the classroom.
    const std::vector<StepReading> readings = {{"class-on", names::classroom, "teacherClassOn", 1, true}};
    ASSERT_NO_FATAL_FAILURE(playSteps(steps, readings, {}, [&](const std::string &step) {
        ASSERT_NO_FATAL_FAILURE(backEndStep(step));
        // With the teacher's greeting in the chat, the layout is still
        // settled; then the window goes back to its own size and to the
        // smallest again, after class on, and back for the rest.
        if (step == "greeting") {
            ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("greeting"));
            ASSERT_TRUE(m_hook.resize(names::classroom, 1434, 810).value("ok").toBool());
            ASSERT_NO_FATAL_FAILURE(sitLayoutSettlesAt1024("after-class-on"));
            ASSERT_TRUE(m_hook.resize(names::classroom, 1434, 810).value("ok").toBool());
        }
        // The praise board, while it is up, asks for the praise stars every
        // second (the demo routes' interval, raised to the board's least).
        if (step == "praise")
            EXPECT_TRUE(waitRequestAfter(m_seqFrom, "/user/live/praise/getPraiseStar", "", 10000))
                << "the praise board did not ask for its stars";
        // The student answers the vote (not the answer card) and chats
        // before the vote ends.
        if (step == "vote") {
            ASSERT_NO_FATAL_FAILURE(answerVote());
            ASSERT_NO_FATAL_FAILURE(chatBothWays(QStringLiteral("老师好，我在听")));
        }
    }));
    checkRequests(steps, 0);
    ASSERT_NO_FATAL_FAILURE(classOff());
    // The outages come once the lesson's steps are over, so that none of
    // its cards is missed; the classroom is still open.
    ASSERT_NO_FATAL_FAILURE(brokerOutage());
    ASSERT_NO_FATAL_FAILURE(probeOutage());
    ASSERT_NO_FATAL_FAILURE(leaveAfterClassOff());
    ASSERT_NO_FATAL_FAILURE(watchReplay());
    ASSERT_NO_FATAL_FAILURE(leaveReplay("replay-left"));
    checkClientLogSize();
}

// The other back ends of the demo lesson play the steps that go through
// the back end, moved up (writeShortLesson): class on with the teacher's
// tile, the link-mic with the student's camera and microphone in the room
// and its end, class off and leaving. Everything else of the lesson is the
// same on every back end, and the whole lesson checks it: the replay too,
// which plays the school's recording and asks for no live resources (the
// only answer of the school server that differs between back ends). The
// run also shows that the keys typed in the login and the chat are counted
// in the client's log, never named (a check that needs no more than a
// client in a lesson).
class BackEndLesson : public FirstCourseLesson, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(BackEndLesson, Attend)
{
    const std::string platform = GetParam();
    const std::string lesson = std::string(KWO_E2E_OUTPUT) + "/" + platform + "-lesson.json";
    std::filesystem::create_directories(KWO_E2E_OUTPUT);
    const std::string written = writeShortLesson({"class-on", "link-mic", "link-mic-end", "class-off"}, lesson);
    ASSERT_EQ(written, "");
    setenv("KWO_RUN_LESSON", lesson.c_str(), 1);
    m_lessonPath = lesson;
    ASSERT_NO_FATAL_FAILURE(enterPacedLesson(platform));
    // The student types into the chat while the class begins.
    ASSERT_NO_FATAL_FAILURE(typedKeysAreCountedNotLogged());
    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"link-mic", nullptr, nullptr, "videoLinkMic"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"class-off"},
    };
    const std::vector<StepReading> readings = {{"class-on", names::classroom, "teacherClassOn", 1, true}};
    ASSERT_NO_FATAL_FAILURE(
        playSteps(steps, readings, {}, [&](const std::string &step) { ASSERT_NO_FATAL_FAILURE(backEndStep(step)); }));
    ASSERT_NO_FATAL_FAILURE(classOffAndLeave());
    checkClientLogSize();
}

INSTANTIATE_TEST_SUITE_P(Platforms, BackEndLesson, ::testing::Values("rtc_huawei", "svc_xylink"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
} // namespace
