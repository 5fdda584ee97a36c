// The group-class lesson end to end: the whole lesson and its replay, and a
// lesson whose messages carry numbers out of their ranges.
#include "E2eWaits.h"
#include "LessonEndToEnd.h"
#include "LessonObjectNames.h"
#include "PictureChange.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

namespace {

// The group-class lesson of the second course, whole, on one back end.
class GroupLesson : public LessonEndToEnd
{
protected:
    static constexpr const char *kTeacher = "group-teacher";

    GroupLesson()
    {
        m_teacher = kTeacher;
        m_lessonPath = lessonFile("group-lesson.json");
        m_shotPrefix = "group-";
    }

    void enterGroupLesson()
    {
        const qint64 before = lastSeq();
        ASSERT_TRUE(waitVisible(names::groupCourse, 30000)) << "the group course is not on the list";
        const QJsonObject card = m_hook.find(names::groupCourse);
        // The group course's enter button: the "直播中" button inside its card.
        int index = -1;
        for (int i = 0; i < 8 && index < 0; ++i) {
            const QJsonObject button = m_hook.find(names::liveLessonButton, i);
            if (!button.value("found").toBool() || !button.value("visible").toBool())
                break;
            const int x = button.value("x").toInt();
            const int y = button.value("y").toInt();
            if (x >= card.value("x").toInt() && x < card.value("x").toInt() + card.value("width").toInt()
                && y >= card.value("y").toInt() && y < card.value("y").toInt() + card.value("height").toInt())
                index = i;
        }
        ASSERT_GE(index, 0) << "no enter button on the group course's card";
        ASSERT_TRUE(clicked(names::liveLessonButton, index));
        // A group lesson asks to agree to the privacy notice first, once per
        // login.
        ASSERT_TRUE(waitUntil([&] { return visible(names::classroom) || visible(names::promptAgree); }, 60000))
            << "neither the classroom nor the privacy notice opened";
        if (!visible(names::classroom)) {
            shot("group-privacy", {});
            ASSERT_TRUE(clicked(names::promptAgree));
        }
        ASSERT_TRUE(waitVisible(names::classroom, 60000)) << "the classroom did not open";
        EXPECT_TRUE(waitRequestAfter(before, "/user/live/init", "\"courseId\":\"9004\"", 20000))
            << "the group lesson's parameters were not asked for: " << pathsAfter(before).toStdString();
        // The group class starts in the assistant's room (880013), the
        // lecturer's (880003) shares its topics.
        EXPECT_TRUE(waitUntil(
            [&] {
                return waitRequestAfter(before, "/channel/getSignalResources", "roomId=880013", 0)
                       || waitRequestAfter(before, "/channel/getSignalResources", "roomId=880003", 0);
            },
            20000))
            << "no signalling resources of the group lesson's rooms: " << pathsAfter(before).toStdString();
        ASSERT_TRUE(waitUntil(
            [&] { return ("\n" + sinceLatestStart()).find("\ndemo-teacher lesson start") != std::string::npos; },
            30000))
            << "the group lesson's teacher did not notice the entry\n"
            << m_run->teacherOutput(kTeacher);
        EXPECT_TRUE(
            waitUntil([&] { return visible(names::cartoonStandRoom) || visible(names::cartoonSitRoom); }, 20000))
            << "the group lesson is not in the cartoon layout";
        shot("group-classroom", names::classroom);
    }

    // The group course's past lesson: its replay plays the group lesson's
    // messages (the exercise and the course recommendation it replays).
    void watchGroupReplay()
    {
        const QJsonObject card = m_hook.clickAt(names::groupCourse, 20, 20);
        ASSERT_TRUE(card.value("ok").toBool()) << m_hook.lastError().toStdString();
        ASSERT_TRUE(waitVisible(names::replayButton, 30000)) << "no replay entry on the group course";
        const qint64 before = lastSeq();
        ASSERT_TRUE(clicked(names::replayButton, 0));
        ASSERT_TRUE(waitVisible(names::replayRoom, 60000)) << "the replay did not open";
        EXPECT_TRUE(waitRequestAfter(before, "/playback/records", "roomId=880004", 20000))
            << "not the group lesson's recording: " << pathsAfter(before).toStdString();
        EXPECT_TRUE(waitRequestAfter(before, "/exercise_qa", "questionId=grp-exercise-q1", 60000))
            << "the replay did not send the exercise: " << pathsAfter(before).toStdString();
        EXPECT_TRUE(waitRequestAfter(before, "/recommend/list", "", 60000))
            << "the replay did not show the course recommendation: " << pathsAfter(before).toStdString();
        shot("group-replay", names::replayRoom);
    }

    // Who is on camera in the group lesson: the pictures of the widgets a
    // step shows people in (an object name and its index among the widgets
    // of that name) have content and change from one second to the next
    // twice in a row, as the first lesson's teacher tile does (see
    // keepsChanging), grabbed side by side. Each last picture lands beside
    // the step pictures as <shot>-<i>.png.
    struct Picture
    {
        QString name;
        int index;
        std::string what;
    };
    void picturesMove(const std::vector<Picture> &pictures, const std::string &shot)
    {
        const auto grabOne = [&](const Picture &p) {
            const QJsonObject reply = m_hook.request(QJsonObject{{"op", "grab"}, {"name", p.name}, {"index", p.index}});
            return QImage::fromData(QByteArray::fromBase64(reply.value("png").toString().toLatin1()), "PNG");
        };
        std::vector<QImage> last;
        std::vector<int> changes(pictures.size(), 0);
        for (const Picture &p : pictures)
            last.push_back(grabOne(p));
        // Each picture is grabbed until it has changed twice; one that has
        // is left alone, so that a busy machine spends its time on those
        // still to be seen and the check keeps pace with the lesson.
        waitUntil(
            [&] {
                sleepMs(500);
                bool all = true;
                for (size_t i = 0; i < pictures.size(); ++i) {
                    if (changes[i] >= 2)
                        continue;
                    const QImage next = grabOne(pictures[i]);
                    if (hasContent(next) && changedShare(last[i], next) > 0.0)
                        ++changes[i];
                    last[i] = next;
                    all = all && changes[i] >= 2;
                }
                return all;
            },
            20000, 0);
        for (size_t i = 0; i < pictures.size(); ++i) {
            m_shots->save(shot + "-" + std::to_string(i), last[i]);
            EXPECT_GE(changes[i], 2) << shot << ": " << pictures[i].what << " shows no moving picture";
        }
    }

    // The index of the visible group tile's video whose tile carries this
    // student's name (-1 when none does).
    int groupTileOf(const QString &student)
    {
        QJsonObject label;
        for (int i = 0; i < 16; ++i) {
            const QJsonObject found = m_hook.find(names::tileName, i);
            if (!found.value("found").toBool())
                break;
            if (found.value("visible").toBool() && found.value("text").toString() == student)
                label = found;
        }
        if (label.isEmpty())
            return -1;
        const QPoint middle(label.value("x").toInt() + label.value("width").toInt() / 2,
                            label.value("y").toInt() + label.value("height").toInt() / 2);
        for (int i = 0; i < 16; ++i) {
            const QJsonObject tile = m_hook.find(names::tileVideo, i);
            if (!tile.value("found").toBool())
                break;
            const QRect box(tile.value("x").toInt(), tile.value("y").toInt(), tile.value("width").toInt(),
                            tile.value("height").toInt());
            if (tile.value("visible").toBool() && box.contains(middle))
                return i;
        }
        return -1;
    }

    // The classmates' tiles of the group list, by name.
    std::vector<Picture> classmateTiles()
    {
        std::vector<Picture> tiles;
        for (const char *student : {"陈一帆", "周可可"}) {
            const int index = groupTileOf(QString::fromUtf8(student));
            EXPECT_GE(index, 0) << "no tile of " << student;
            if (index >= 0)
                tiles.push_back({names::tileVideo, index, std::string("the tile of ") + student});
        }
        return tiles;
    }

    // After a move of the group's publishing (1000012): the student sends
    // into `into` (unless it is empty) and no longer into `outOf`.
    void checkPublishing(const char *step, const QString &into, const QString &outOf)
    {
        QStringList rooms;
        EXPECT_TRUE(waitUntil(
            [&] {
                rooms = publishingRooms();
                return !rooms.contains(QStringLiteral("?")) && (into.isEmpty() || rooms.contains(into))
                       && !rooms.contains(outOf);
            },
            8000))
            << step << ": the student publishes into \"" << rooms.join(' ').toStdString() << "\", wanted "
            << (into.isEmpty() ? std::string("any room") : into.toStdString()) << " but not " << outOf.toStdString();
    }

    // The student reads a line of the voice talk into the simulated
    // microphone: once the line is the one to read, a click on the
    // microphone starts the reading, a second one ends it after a second
    // and a half of it; the line then shows the score that the school saved.
    void readTalkLine(const QString &sentenceId, int score)
    {
        const std::string id = sentenceId.toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                return m_hook.property(sentenceId, "highlighted").value("value").toBool()
                       && visible(names::voiceTalkMic);
            },
            15000))
            << id << " did not become the line to read";
        ASSERT_TRUE(clicked(names::voiceTalkMic)) << id;
        EXPECT_TRUE(waitUntil(
            [&] { return m_hook.property(names::voiceTalkRing, "value").value("value").toInt() >= 1500; }, 10000))
            << id << ": the reading does not run";
        ASSERT_TRUE(clicked(names::voiceTalkMic)) << id;
        EXPECT_TRUE(
            waitUntil([&] { return m_hook.property(sentenceId, "score").value("value").toInt(-1) == score; }, 20000))
            << id << " shows no score " << score << " but "
            << m_hook.property(sentenceId, "score").value("value").toInt(-1);
        shot("group-read-" + id, names::classroom);
    }

    // What the voice talk left at the school: each line the student read
    // saved with its uploaded recording, and the talk's settlement; the
    // temporary group's resources were asked for, and the talk did not end
    // early (no notice that the student left it).
    void checkTalkSaves(qint64 enteredAt)
    {
        EXPECT_TRUE(waitRequestAfter(enteredAt, "/live/getTempResources", "tempLiveId=880023", 5000))
            << "no temporary group of the talk: " << pathsAfter(enteredAt).toStdString();
        QJsonObject saved;
        bool settled = false;
        for (const QJsonValue &value : requestsEndingWith("/user/live/interact/answer/save")) {
            const QJsonObject request = value.toObject();
            if (request.value("seq").toVariant().toLongLong() <= enteredAt)
                continue;
            const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
            if (body.value("questionId").toString() != "vt-topic-1")
                continue;
            EXPECT_EQ(body.value("logId").toString().toStdString(), "grp-talk-1");
            if (body.value("talkSettlement").toBool())
                settled = true;
            else
                saved.insert(body.value("sentenceId").toString(), body.value("answer").toString());
        }
        for (const char *id : {"vt-s1", "vt-s3"}) {
            const QJsonObject answer = QJsonDocument::fromJson(saved.value(id).toString().toUtf8()).object();
            EXPECT_TRUE(answer.value("recordUrl").toString().contains("/storage/files/"))
                << id << " was not saved with its recording: " << saved.value(id).toString().toStdString();
            EXPECT_FALSE(answer.value("voiceData").toObject().isEmpty()) << id << " was saved without its score";
        }
        EXPECT_EQ(saved.size(), 2) << "lines saved: " << saved.keys().join(' ').toStdString();
        EXPECT_TRUE(settled) << "the talk was not settled";
    }
};

TEST_F(GroupLesson, Attend)
{
    m_paced = true;
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "group"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_NO_FATAL_FAILURE(pace(1));
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());

    // Leaving and entering again while the class is on: the room asks for
    // what is under way, and the lesson plays again from the new entry.
    ASSERT_TRUE(waitPlayed("greeting", 30000));
    ASSERT_NO_FATAL_FAILURE(leaveClassroom("group-left"));
    const qint64 leftAt = lastSeq();
    m_tapFrom = m_tap->count();
    m_seqFrom = leftAt;
    ASSERT_NO_FATAL_FAILURE(pace(0));
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());
    EXPECT_TRUE(waitRequestAfter(leftAt, "/user/live/v2/status", "", 20000))
        << "the room did not ask what is under way";

    const std::vector<LessonStep> steps = {
        {"class-on"},
        {"greeting"},
        {"assistant-class-on", nullptr, nullptr, "cartoonSitRoom"},
        {"group-room"},
        {"group-room-back"},
        {"assistant-class-off"},
        {"emergency-switch", nullptr, nullptr, "cartoonStandRoom"},
        {"lecturer-link-mic", nullptr, nullptr, "videoLinkMic"},
        {"lecturer-link-mic-student"},
        {"lecturer-link-mic-camera"},
        {"lecturer-link-mic-student-end"},
        {"lecturer-link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"student-link-mic", nullptr, nullptr, "videoLinkMic"},
        {"student-link-mic-camera"},
        {"student-link-mic-end"},
        {"link-mic-end", nullptr, nullptr, nullptr, "videoLinkMic"},
        {"hands-up", nullptr, nullptr, "groupHandsUp"},
        {"hands-up-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"speaking", "/user/live/group/getSpeakResult"},
        {"like", nullptr, nullptr, "likeAnimation"},
        {"raised-hand", nullptr, nullptr, "m_handupLabel"},
        {"speech"},
        {"speaking-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"speaking-again", "/user/live/group/getSpeakResult"},
        {"speaking-forced-end", nullptr, nullptr, nullptr, "groupHandsUp"},
        {"exercise", "/exercise_qa", "questionId=grp-exercise-q1"},
        {"pk-score"},
        {"pk-score-opponent"},
        {"combo"},
        {"exercise-end", "/user/live/group/getPkResult"},
        {"ranking", "/ranking", nullptr, "interactRanking"},
        {"ranking-end", nullptr, nullptr, nullptr, "interactRanking"},
        {"voice-talk", "/user/live/interact/topic/detail", "vt-topic-1", "voiceTalk"},
        {"voice-talk-pairing", "/live/getTempResources", "tempLiveId=880023"},
        {"voice-talk-turn-1"},
        {"voice-talk-partner-score"},
        {"voice-talk-turn-3"},
        {"voice-talk-over", nullptr, nullptr, "voiceTalkResult"},
        {"voice-talk-end", nullptr, nullptr, nullptr, "voiceTalk"},
        {"speech-agreed", nullptr, nullptr, nullptr, nullptr, "老师已同意发言，快和老师交流吧~"},
        {"speech-refused", nullptr, nullptr, nullptr, nullptr, "老师没有同意你的发言请求，先认真听讲吧~"},
        {"speak-invitation", nullptr, nullptr, "speakInvitePop"},
        {"course-recommend", "/recommend/list", nullptr, "courseRecommend"},
        {"course-recommend-end", nullptr, nullptr, nullptr, "courseRecommend"},
        {"final-pk", "/user/live/group/getFinalPkResult"},
        {"homework", "/push_homework"},
        {"homework-collect", "/user/homework/submit", "grp-homework-1"},
        {"evaluation", "/user/course/evaluationTag/query", nullptr, "evaluationCard"},
        {"goodbye"},
        {"class-off"},
    };
    // The class on marks the lecturer's class as on in the classroom (the
    // student, back in the running lesson, already sits in the lecturer's
    // room, which already says the class is live: the class on changes
    // neither). At class off that room says the class is over (status 3),
    // and so does the assistant's room at the assistant's class off. The
    // link-mic card shows the student the teacher chose, and waits again
    // when that student's turn ends. The team competition's bars step up by
    // each judged answer. The badge of the local student's run of right
    // answers shows the teacher's count (3; the exercise page's answer made
    // it 2).
    const std::vector<StepReading> readings = {
        {"class-on", names::classroom, "teacherClassOn", 1, true},
        {"class-off", names::cartoonStandRoom, "liveStatus", 3, true},
        {"assistant-class-off", names::cartoonSitRoom, "liveStatus", 3, true},
        {"lecturer-link-mic-student", names::linkMicVideo, "currentIndex", 1, true},
        {"lecturer-link-mic-student-end", names::linkMicVideo, "currentIndex", 0, true},
        {"student-link-mic", names::linkMicVideo, "currentIndex", 1, true},
        {"student-link-mic-end", names::linkMicVideo, "currentIndex", 0, true},
        {"pk-score", names::pkOwnBar, "value", 1, false},
        {"pk-score-opponent", names::pkOpponentBar, "value", 1, false},
        {"combo", names::comboBadge, "combo", 3, true},
        {"voice-talk-partner-score", "vt-s2", "score", 92, true},
    };
    // The tile of the student who speaks says so until the speech ends.
    const std::vector<StepText> textChecks = {
        {"speaking", names::tileStatus, "发言中", true},
        {"speech", names::tileStatus, "发言中", true},
        {"speaking-end", names::tileStatus, "发言中", false},
        {"speaking-again", names::tileStatus, "发言中", true},
        {"speaking-forced-end", names::tileStatus, "发言中", false},
    };
    ASSERT_NO_FATAL_FAILURE(playSteps(steps, readings, textChecks, [&](const std::string &step) {
        // Everyone on camera shows in the room: the lecturer in the
        // lecturer's room and the classmates in their tiles from class on,
        // the assistant in the assistant's room, and each classmate put on
        // the link-mic in its card.
        if (step == "class-on") {
            std::vector<Picture> pictures = classmateTiles();
            pictures.insert(pictures.begin(), {names::teacherTile, 0, "the lecturer's tile"});
            picturesMove(pictures, "group-class-on-pictures");
        }
        if (step == "assistant-class-on")
            picturesMove({{names::teacherTile, 0, "the assistant's tile"}}, "group-assistant-picture");
        if (step == "lecturer-link-mic-camera" || step == "student-link-mic-camera")
            picturesMove({{names::linkMicVideo, 0, "the link-mic card"}}, "group-" + step);
        // Mid-lesson, with the pushed homework page up: the back button
        // takes a pointer's click, and 取消 keeps the student in.
        if (step == "homework") {
            ASSERT_NO_FATAL_FAILURE(backByPointer(names::classroom, names::backButton));
            shot("group-homework-confirm", names::classroom);
            ASSERT_TRUE(pointerClicked(names::exitCancel));
            EXPECT_TRUE(waitUntil([&] { return !visible(names::exitConfirm); }, 10000))
                << "a pointer click on 取消 left the confirmation up";
            EXPECT_TRUE(visible(names::classroom));
        }
        if (step == "speak-invitation") {
            // The student agrees to talk.
            ASSERT_TRUE(clicked(names::speakInviteAgree));
            EXPECT_TRUE(waitUntil([&] { return !visible(names::speakInvitePop); }, 10000))
                << "the invitation stays after it was agreed to";
        }
        // The group's move into the assistant's room (880013, where the
        // student sits since the assistant's class began), out of the
        // group's own room (880033), and out of the assistant's room again.
        if (step == "group-room")
            checkPublishing("group-room", "880013", "880033");
        if (step == "group-room-back")
            checkPublishing("group-room-back", QString(), "880013");
        // The exercise page answers at once: its answer's run of right
        // answers (2) is on the badge before the teacher's count comes.
        if (step == "exercise")
            EXPECT_TRUE(waitUntil(
                [&] { return m_hook.property(names::comboBadge, "combo").value("value").toInt(-1) == 2; }, 30000))
                << "the exercise page's answer did not reach the badge";
        // The student reads the own lines of the voice talk.
        if (step == "voice-talk-turn-1")
            ASSERT_NO_FATAL_FAILURE(readTalkLine("vt-s1", 82));
        if (step == "voice-talk-turn-3")
            ASSERT_NO_FATAL_FAILURE(readTalkLine("vt-s3", 90));
        // The student leaves the evaluation card open, and the team
        // result's gold box shut: the exit below must come over both.
    }));
    checkRequests(steps, leftAt);
    // The speech that ends (speaking-end) is a classmate's: the group's
    // speech result and the speech flow both name 30002, so the step does
    // not ask the likes, which only the local student's own speech asks.
    EXPECT_FALSE(waitRequestAfter(leftAt, "/user/live/group/likesCount", "", 0))
        << "the likes were asked for a classmate's speech";
    checkTalkSaves(leftAt);
    // The exercise page saved the student's answer with the school.
    EXPECT_TRUE(waitRequestAfter(leftAt, "/user/live/interact/answer/save", "grp-exercise-q1", 5000))
        << "the exercise page's answer did not reach the school server";
    ASSERT_TRUE(waitPlayed("class-off", 30000));
    sleepMs(1000);
    for (const QString &card :
         {names::voteCard, names::voteResult, names::videoLinkMic, names::speakInvitePop, names::praiseBoard,
          names::redPacket, names::interactRanking, names::courseRecommend, names::voiceTalk})
        EXPECT_FALSE(visible(card)) << card.toStdString() << " is still up after class off";
    EXPECT_TRUE(visible(names::evaluationCard)) << "the evaluation card the student left open is gone";
    ASSERT_NO_FATAL_FAILURE(classOffAndLeave());
    checkClientLogSize();
    ASSERT_NO_FATAL_FAILURE(watchGroupReplay());
    ASSERT_NO_FATAL_FAILURE(leaveReplay("group-replay-left"));
}

// A short group lesson whose messages carry numbers outside their ranges
// (team points, the voice talk's turns and scores, ids of exercises, talks
// and speeches): the client drops them, stays up, and a vote after them
// still opens. The checking builds report any conversion out of range.
TEST_F(GroupLesson, OutOfRangeNumbersChangeNothing)
{
    setenv("KWO_RUN_GROUP_LESSON",
           (std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/out-of-range-lesson.json").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(startRun("rtc_tencent", "out-of-range"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_NO_FATAL_FAILURE(pickStudentAndSeeCourses());
    ASSERT_NO_FATAL_FAILURE(enterGroupLesson());
    ASSERT_TRUE(waitPlayed("voice-talk", 60000)) << m_run->teacherOutput(kTeacher);
    EXPECT_TRUE(waitVisible(names::voiceTalk, 30000)) << "the voice talk did not open";
    ASSERT_TRUE(waitTeacherLine("demo-teacher lesson end", 90000, kTeacher)) << m_run->teacherOutput(kTeacher);
    EXPECT_TRUE(waitVisible(names::voteCard, 30000)) << "the vote after the out-of-range messages did not open";
    shot("out-of-range-vote", names::classroom);
    EXPECT_TRUE(m_run->running()) << m_run->output();
    // A first entry of a group lesson, over: the student leaves by the
    // mouse with the vote card open.
    ASSERT_NO_FATAL_FAILURE(leaveClassroom("out-of-range-left"));
}

} // namespace
