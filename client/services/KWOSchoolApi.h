/*
 * Holds a compile-time table in which a request's enum value is the index of its row, so row(),
 * path() and relative() are plain array reads with no search and no bounds check. The enum, the
 * rows and the two static_asserts after the class depend on one another: a request added to the
 * enum needs a row at the same position, or the build stops. Of a row's strings only the path is
 * used by the functions here; the body keys and readers are notes that must be kept in step with
 * the callers by hand.
 */
#pragma once

#include <QString>

// The client's school API requests, one row each: the path as the client
// sends it, the keys of the body its callers build and the reader of its
// reply. Callers take the path by the request's name; no path is written
// anywhere else in the client (tests/layers/check_api_paths.py keeps it so).
// A new reader takes its reply by its own request's id, as ARCHITECTURE.md
// says under "How a school answer finds its reader".
//
// The operator puts a path after the host as it is and names a reply by the
// URL's path, so a reply's path is "/" + relative(). Every request is a JSON
// POST through IKWOHttpOperator with the common header, except three: the
// application header is a GET (its keys are query parameters), the student
// switch goes to the passport host with a JSON content type only, and the
// token refresh is a form POST of KWOTokenOperater's own.
class KWOSchoolApi
{
public:
    // The values run from 0 without gaps because they index kRows: CourseList is 0, CourseDetail
    // is 1. An entry moved without its row, or a value that leaves a gap, fails the checks after
    // the class.
    enum Request {
        // The course list, the student and the session (MainWindow and its services).
        CourseList,
        // Among the requests MainWindow reads, this is the one whose body also names a lecture
        // (lectureId, lecturePackageId, lectureType).
        CourseDetail,
        // Has the same body keys as RecentLesson, so only the path separates the two requests.
        LearningMaterial,
        RecentLesson,
        // Keyed by the student alone; no course goes into the body.
        WechatOfficeAccount,
        // Unlike WechatOfficeAccount it names the course too, and adds the key "win".
        AddTeacherWechat,
        // Stored without a leading slash, while RefreshToken, also below surrogates/passport, has
        // one; compare the two only through relative() or replyPath().
        SwitchStudent,
        // The body's one key is phone, with no student or user id.
        StudentList,
        // Unlike StudentEnterRoom, this upload does have a reader for its reply.
        UploadDeviceInfo,
        // Two classes read this reply, so a change in how it is handled concerns both. The student
        // goes out as studentId here, not as qvzStudentId.
        AppHeader,
        // The only path below interactweb/api; the same manager also reads AppHeader's reply.
        InitUser,
        // The row needs its leading slash: KWOTokenOperater appends path() straight to a host
        // whose trailing slashes have been cut, and without it host and path would run together.
        RefreshToken,
        // Takes a list of ids and nothing about the student or course.
        GamePreload,
        // A lesson and its replay (LivingRoomRequests).
        LiveInit,
        // The second LiveInit body plus lectureId, lecturePackageId and lectureType.
        LiveLecture,
        // Differs from LiveStatusV2 by the "v2" segment, so a reply to one never equals the
        // other's replyPath().
        LiveStatus,
        // Sends lessonId and diyLessonId as separate keys; group requests such as GroupInit have
        // only the second, so one cannot stand in for the other.
        LiveStatusV2,
        // Read by the replay alone, and limited by startTime and endTime. MarkerSave's reply goes
        // to a different class.
        MarkerList,
        // Needs no class, group or room key, in contrast to GroupInit.
        GroupStudent,
        // Its class, room and group keys come back in GroupSpeakResult and GroupLikesCount, which
        // carry logId where this one has teacherId.
        GroupInit,
        // Shares its whole key set with GroupLikesCount; a body built for one fits the other, and
        // the path makes the difference.
        GroupSpeakResult,
        GroupLikesCount,
        // The log id is called interactLogId here, not logId as in GroupLikesCount, and there is
        // no classCode, so that request's body cannot be reused unchanged.
        GroupPkResult,
        // GroupPkResult's keys without the student, the log and both rooms.
        GroupFinalPkResult,
        // Both room controllers read this reply, though the body names neither a student nor a
        // room.
        SpecialStudentList,
        // Keyed by room and assistant, whereas PraiseList and PraiseStar go by logId and classId.
        PraiseStatus,
        PraiseList,
        // PraiseList's keys plus count.
        PraiseStar,
        // The path lies below studentWin/combo rather than user/live, so it cannot be built from a
        // shared live prefix.
        ComboData,
        // The row's key text ends in prose because the caller adds keys of its own; splitting it
        // at spaces would not give the full body.
        RankingCount,
        EvaluationPop,
        // Asks by teacherId and tutorId only, while EvaluationPop needs the course, lesson and
        // student.
        EvaluationTag,
        // Stored with a leading slash, unlike TopicDetail, so path() and relative() differ here. A
        // reply has to be compared with replyPath(), not with "/" + path(), which would start with
        // two slashes.
        TopicResult,
        // The reader is the text "(none)", not a null pointer, so the field is a valid string in
        // this row too.
        StudentEnterRoom,
        // Sends teacherType beside teacherId, and roomId without a parentRoomId.
        LastPushLogStatus,
        // Carries names (course, lesson, student) next to the ids, with the answers under
        // evaluationList.
        EvaluationSave,
        // The body has a status key of its own, so the caller supplies a status instead of only
        // asking for one.
        CollectStatus,
        // The path goes through live/homework without the "user" segment that the user/live paths
        // have.
        Diamonds,
        // Adds lessonId, studentName and assistantName to the hand-raising keys and leaves out
        // assistantId, which RaiseHand sends.
        LecturerRaiseHand,
        // Not to be confused with GroupRaiseHand, which has another path, uses logId instead of
        // linkmicLogId and is read by VideoUser.
        RaiseHand,
        // LecturerRaiseHand's keys without the two names.
        LecturerCancelRaiseHand,
        // Takes exactly RaiseHand's keys; the path alone decides whether the hand goes up or down.
        CancelRaiseHand,
        // RequestAudio's keys plus approval. Both LivingRoomController and SpecialCoursePanel read
        // the reply.
        ApprovalAudio,
        // The one request with lecturerId and switchMode.
        SwitchLive,
        // A group lesson's cards and tiles.
        GroupRaiseHand,
        // Holds two student ids, qvzStudentId and speakQvzStudentId, which must not be exchanged.
        GroupLikes,
        // Two classes read the reply. As in GroupLikes there are two student ids, here
        // qvzStudentId and reportQvzStudentId.
        CheckReportStudent,
        // Its key string is empty although the reply has two readers, so empty keys do not mark a
        // row as unused.
        GetReportType,
        // CheckReportStudent's keys plus assistantId, classId, reportType and reportReason; the
        // reply goes to ReportWidget instead.
        ReportStudent,
        // Read by SpecialCoursePanel alone, whose slot also gets ApprovalAudio's reply and so has
        // to tell the two apart.
        RequestAudio,
        // Interactions and voice exercises.
        RecommendList,
        // Five classes read replies that share this one path, so the path alone cannot tell a
        // reader that a reply is its own.
        AnswerSave,
        // ARedPacketDataController reads this reply and AnswerSave's in the same slot.
        GoldStatus,
        // Sends the lesson's start and end times with the ids.
        Sign,
        // The log id goes out as pushLogId, a third name beside logId and interactLogId.
        VoteStat,
        // Names the student studentId, as MarkerList does, not qvzStudentId.
        MarkerSave,
        // The second of its two bodies has the same keys as TopicResult, only in another order.
        TopicDetail,
        // The last real request; a new one goes before RequestCount, with its row at the matching
        // place.
        ReplyNotice,
        // Not a request but their number, 58, since the values start at 0. It has no row:
        // row(RequestCount) would read one past the last index, 57.
        RequestCount
    };

    // Holds only an enum value and pointers to string literals, which lets the whole table be
    // constexpr and copies cost nothing to own.
    struct Row
    {
        // Repeats the row's index, so that inOrder() can notice a row in the wrong place.
        Request request;
        // Both forms occur, so code that joins it to a host must allow for either.
        const char *path;     // as sent, with the leading "/" where the caller sends one
        // Written for the reader of the table; nothing in this class checks it against the bodies
        // sent.
        const char *bodyKeys; // the body's keys, space-separated; "|" parts are other callers' bodies
        // Names are separated by spaces when several slots read the same path.
        const char *reader;   // the slot(s) that read the reply
    };

    // clang-format off
    static constexpr Row kRows[] = {
        {CourseList, "tav/learning/studentWin/user/course/v2/all",
         "userId qvzStudentId", "MainWindow::slotAnswered"},
        {CourseDetail, "tav/learning/studentWin/user/course/detail",
         "userId courseId qvzStudentId appVasVersion courseTypeFlag lectureId lecturePackageId lectureType",
         "MainWindow::slotAnswered"},
        {LearningMaterial, "tav/learning/studentWin/material/learningMaterial",
         "courseId qvzStudentId", "MainWindow::slotAnswered"},
        {RecentLesson, "tav/learning/studentWin/user/course/getRecentlyLesson",
         "courseId qvzStudentId", "MainWindow::slotAnswered"},
        {WechatOfficeAccount, "tav/learning/studentWin/user/course/getWechatOfficeAccount",
         "qvzStudentId", "MainWindow::slotAnswered"},
        {AddTeacherWechat, "tav/learning/studentWin/user/course/addTeacherWechat",
         "courseId qvzStudentId win", "MainWindow::slotAnswered"},
        {SwitchStudent, "surrogates/passport/user/switch",
         "loginSystem businessUserId token force", "MainWindow::slotAnswered"},
        {StudentList, "tav/learning/studentWin/user/info/list",
         "phone", "MainWindow::slotAnswered"},
        {UploadDeviceInfo, "tav/learning/studentWin/user/info/uploadDeviceInfo",
         "deviceId osSystem osVersion qvzStudentId", "MainWindow::slotAnswered"},
        {AppHeader, "tav/learning/studentWin/ws/getAppHeaderForStudent",
         "studentId", "KWOWebsocketManager::slotAnswered MainWindow::slotAnswered"},
        {InitUser, "interactweb/api/user/initUser",
         "qvzStudentId", "KWOWebsocketManager::slotAnswered"},
        {RefreshToken, "/surrogates/passport/user/refresh",
         "refreshToken token", "KWOTokenOperater::slotFinished"},
        {GamePreload, "tav/learning/studentWin/user/interact/game/preload",
         "idList", "KWOPreloader::slotAnswered"},

        {LiveInit, "tav/learning/studentWin/user/live/init",
         "userId courseId diyLessonId userName qvzStudentId liveCheckVersion appVasVersion studentAvatar "
         "appVersion brand platform osVersion"
         " | userId courseId diyLessonId userName qvzStudentId appVasVersion appVersion brand platform osVersion",
         "LivingRoomController::slotAnswered ReplayRoomController::slotAnswered"},
        {LiveLecture, "tav/learning/studentWin/user/live/lecture",
         "userId courseId diyLessonId userName qvzStudentId appVasVersion lectureId lecturePackageId lectureType "
         "appVersion brand platform osVersion",
         "LivingRoomController::slotAnswered ReplayRoomController::slotAnswered"},
        // Only read: the replay takes its reply, no request of the client sends it.
        {LiveStatus, "tav/learning/studentWin/user/live/status",
         "", "ReplayRoomController::slotAnswered"},
        {LiveStatusV2, "tav/learning/studentWin/user/live/v2/status",
         "ryId courseId lessonId diyLessonId qvzStudentId teacehrRoomId assistantRoomId teacherId assistantId",
         "LivingRoomController::slotAnswered ReplayRoomController::slotAnswered"},
        {MarkerList, "tav/learning/studentWin/user/live/marker/list",
         "courseId lessonId studentId startTime endTime parentRoomId", "ReplayRoomController::slotAnswered"},
        {GroupStudent, "tav/learning/studentWin/user/live/group/getGroupStudent",
         "courseId diyLessonId qvzStudentId teacherId", "LivingRoomController::slotAnswered"},
        {GroupInit, "tav/learning/studentWin/user/live/group/groupInit",
         "courseId diyLessonId qvzStudentId classId roomId parentRoomId classCode groupCode teacherId",
         "LivingRoomController::slotAnswered"},
        {GroupSpeakResult, "tav/learning/studentWin/user/live/group/getSpeakResult",
         "courseId diyLessonId qvzStudentId classId roomId parentRoomId classCode groupCode logId",
         "LivingRoomController::slotAnswered"},
        {GroupLikesCount, "tav/learning/studentWin/user/live/group/likesCount",
         "courseId diyLessonId qvzStudentId classId roomId parentRoomId classCode groupCode logId",
         "LivingRoomController::slotAnswered"},
        {GroupPkResult, "tav/learning/studentWin/user/live/group/getPkResult",
         "classId diyLessonId qvzStudentId courseId interactLogId groupCode roomId parentRoomId",
         "LivingRoomController::slotAnswered"},
        {GroupFinalPkResult, "tav/learning/studentWin/user/live/group/getFinalPkResult",
         "classId diyLessonId courseId groupCode", "LivingRoomController::slotAnswered"},
        {SpecialStudentList, "tav/learning/studentWin/user/live/special/studentList",
         "courseId assistantId",
         "LivingRoomController::slotAnswered ReplayRoomController::slotAnswered"},
        {PraiseStatus, "tav/learning/studentWin/user/live/praise/praiseStatus",
         "courseId diyLessonId qvzStudentId roomId parentRoomId assistantId",
         "LivingRoomController::slotAnswered"},
        {PraiseList, "tav/learning/studentWin/user/live/praise/getPraiseList",
         "courseId diyLessonId qvzStudentId logId classId", "LivingRoomController::slotAnswered"},
        {PraiseStar, "tav/learning/studentWin/user/live/praise/getPraiseStar",
         "courseId diyLessonId qvzStudentId logId classId count", "LivingRoomController::slotAnswered"},
        {ComboData, "tav/learning/studentWin/combo/getComboData",
         "courseId diyLessonId qvzStudentId roomId parentRoomId teacherId classId groupCode courseType logId",
         "LivingRoomController::slotAnswered"},
        {RankingCount, "tav/learning/studentWin/ranking/count",
         "courseId diyLessonId qvzStudentId roomId parentRoomId tutorId, and the keys the caller adds",
         "LivingRoomController::slotAnswered"},
        {EvaluationPop, "tav/learning/studentWin/user/course/evaluation/pop",
         "courseId lessonId diyLessonId qvzStudentId teacherId", "LivingRoomController::slotAnswered"},
        {EvaluationTag, "tav/learning/studentWin/user/course/evaluationTag/query",
         "teacherId tutorId", "LivingRoomController::slotAnswered"},
        {TopicResult, "/tav/learning/studentWin/user/live/interact/topic/result",
         "topicId source courseId diyLessonId classId groupCode qvzStudentId logId parentRoomId roomId playType "
         "studentName studentAvatar courseType",
         "LivingRoomController::slotAnswered"},
        // A report whose reply nobody reads.
        {StudentEnterRoom, "tav/learning/studentWin/user/live/studentEnterRoom",
         "ryId courseId diyLessonId qvzStudentId parentRoomId roomId teacherId assistantId switchRoom",
         "(none)"},
        {LastPushLogStatus, "tav/learning/studentWin/user/live/getLastPushLogStatus",
         "roomId diyLessonId courseId qvzStudentId teacherId teacherType",
         "LivingRoomController::slotAnswered"},
        {EvaluationSave, "tav/learning/studentWin/user/course/evaluation/save",
         "roomId parentRoomId courseId courseName classId lessonId lessonName diyLessonId qvzStudentId "
         "studentName courseType evaluationList",
         "LivingRoomController::slotAnswered"},
        {CollectStatus, "tav/learning/studentWin/user/status/collect/status",
         "courseId classId lessonId diyLessonId qvzStudentId status", "LivingRoomController::slotAnswered"},
        {Diamonds, "tav/learning/studentWin/live/homework/getDiamonds",
         "diyLessonId courseId qvzStudentId", "LivingRoomController::slotAnswered"},
        {LecturerRaiseHand, "tav/learning/studentWin/user/live/linkmic/lecturerRaiseHand",
         "courseId diyLessonId lessonId linkmicLogId roomId parentRoomId qvzStudentId studentName assistantName",
         "LivingRoomController::slotAnswered"},
        {RaiseHand, "tav/learning/studentWin/user/live/linkmic/raiseHand",
         "courseId diyLessonId linkmicLogId roomId parentRoomId qvzStudentId assistantId",
         "LivingRoomController::slotAnswered"},
        {LecturerCancelRaiseHand, "tav/learning/studentWin/user/live/linkmic/lecturerCancelRaiseHand",
         "courseId diyLessonId lessonId linkmicLogId roomId parentRoomId qvzStudentId",
         "LivingRoomController::slotAnswered"},
        {CancelRaiseHand, "tav/learning/studentWin/user/live/linkmic/cancelRaiseHand",
         "courseId diyLessonId linkmicLogId roomId parentRoomId qvzStudentId assistantId",
         "LivingRoomController::slotAnswered"},
        {ApprovalAudio, "tav/learning/studentWin/user/live/special/approvalAudio",
         "roomId qvzStudentId studentName assistantId approval",
         "LivingRoomController::slotAnswered SpecialCoursePanel::slotRequestReturn"},
        {SwitchLive, "tav/learning/studentWin/user/live/group/switchLive",
         "courseId diyLessonId qvzStudentId classId roomId parentRoomId classCode groupCode assistantId lecturerId "
         "logId switchMode",
         "LivingRoomController::slotAnswered"},

        {GroupRaiseHand, "tav/learning/studentWin/user/live/group/raiseHand",
         "courseId diyLessonId qvzStudentId classId roomId logId parentRoomId classCode groupCode teacherId "
         "videoEnabled",
         "VideoUser::slotRequestReturn"},
        {GroupLikes, "tav/learning/studentWin/user/live/group/likes",
         "courseId diyLessonId qvzStudentId classId roomId logId parentRoomId classCode groupCode count "
         "speakQvzStudentId",
         "VideoUser::slotRequestReturn"},
        {CheckReportStudent, "tav/learning/studentWin/user/live/group/checkReportStudent",
         "qvzStudentId courseId diyLessonId lessonId reportQvzStudentId",
         "SpeakControlReportWidget::slotAnswered AGroupItemWidget::slotAnswered"},
        {GetReportType, "tav/learning/studentWin/user/live/group/getReportType",
         "", "SpeakControlReportWidget::slotAnswered AGroupItemWidget::slotAnswered"},
        {ReportStudent, "tav/learning/studentWin/user/live/group/reportStudent",
         "assistantId qvzStudentId courseId diyLessonId lessonId classId reportQvzStudentId reportType reportReason",
         "ReportWidget::slotAnswered"},
        {RequestAudio, "tav/learning/studentWin/user/live/special/requestAudio",
         "roomId qvzStudentId studentName assistantId", "SpecialCoursePanel::slotRequestReturn"},

        {RecommendList, "tav/learning/studentWin/recommend/list",
         "courseId lessonId diyLessonId roomId", "ACourseRecommendController::slotAnswered"},
        // Five senders, each with its own body: a red packet, a question's
        // answer, a web page's answer (the page's own body), a voice score and
        // a voice talk's turn.
        {AnswerSave, "tav/learning/studentWin/user/live/interact/answer/save",
         "courseId studentName tutorName className courseName lessonName tutorId classId diyLessonId studentId "
         "roomId interactType playType redEnvelopeClickCount qvzStudentId logId userLectureId"
         " | answers classId className courseId diyLessonId roomId ryId qvzStudentId logId questionId studentName "
         "teacherId teacherName tutorId tutorName playType interactType redEnvelopeClickCount userLectureId "
         "groupCode groupName courseType"
         " | the web page's own keys"
         " | courseId studentName tutorName className courseName lessonName tutorId classId diyLessonId answer "
         "source studentId roomId ryId questionId teacherId teacherName interactType playType qvzStudentId logId "
         "userLectureId groupCode parentRoomId"
         " | answer source questionId logId studentName studentId groupCode interactType playType isTalkEnd "
         "talkSettlement sentenceId courseId tutorName className courseName lessonName tutorId classId "
         "diyLessonId roomId ryId teacherId teacherName qvzStudentId userLectureId parentRoomId",
         "ARedPacketDataController::slotAnswered NormalAnswerWidget::slotAnswered "
         "AWebInteractWidget::slotAnswered AVoiceScoreDataController::slotAnswered "
         "VoiceTalkSaves::slotAnswered"},
        {GoldStatus, "tav/learning/studentWin/user/live/interact/gold/status",
         "qvzStudentId logId ryId", "ARedPacketDataController::slotAnswered"},
        {Sign, "tav/learning/studentWin/user/live/sign",
         "classId courseId diyLessonId qvzStudentId ryId roomId userLectureId lessonStartTime lessonEndTime",
         "SignInWidget::slotAnswered"},
        {VoteStat, "tav/learning/studentWin/user/live/interact/vote/stat",
         "ryId qvzStudentId pushLogId", "VoteResultWidget::slotAnswered"},
        {MarkerSave, "tav/learning/studentWin/user/live/marker/save",
         "courseId diyLessonId studentId classId lessonId roomId parentRoomId teacherId courseType subjectId "
         "gradeId imageUrl markerTimePoint",
         "LivingRoomBottomWidget::slotAnswered"},
        // A voice score's topic and a voice talk's.
        {TopicDetail, "tav/learning/studentWin/user/live/interact/topic/detail",
         "qvzStudentId diyLessonId classId groupCode topicId source courseId logId"
         " | topicId source groupCode playType studentName studentAvatar courseType logId courseId diyLessonId "
         "classId qvzStudentId parentRoomId roomId",
         "AVoiceScoreDataController::slotAnswered VoiceTalkSchool::slotAnswered"},
        {ReplyNotice, "tav/learning/studentWin/voice/replay/replyNotice",
         "groupCode teacherType logId outType outReason courseType courseId diyLessonId classId qvzStudentId "
         "parentRoomId roomId teacherId",
         "VoiceTalkSchool::slotAnswered"},
    };
    // clang-format on

    static constexpr const Row &row(Request request) { return kRows[request]; }
    // The path exactly as the request is sent.
    static constexpr const char *path(Request request) { return kRows[request].path; }
    // The path without a leading "/".
    static constexpr const char *relative(Request request)
    {
        // Skips at most one character and points into the same literal, so nothing is allocated:
        // "/surrogates/passport/user/refresh" gives "surrogates/passport/user/refresh", and
        // "interactweb/api/user/initUser" comes back unchanged.
        return kRows[request].path[0] == '/' ? kRows[request].path + 1 : kRows[request].path;
    }
    // The path that the operator's reply and error signals carry: "/" + relative().
    static QString replyPath(Request request);

    // Whether every row stands at the index of its request.
    static constexpr bool inOrder()
    {
        // With the CourseDetail and LearningMaterial rows swapped, index 1 holds request 2, and
        // the mismatch returns false.
        for (int i = 0; i < RequestCount; ++i)
            if (kRows[i].request != i)
                return false;
        return true;
    }
};

// kRows takes its size from the rows written, so a forgotten row would otherwise leave the last
// requests indexing past the end. It also guarantees that inOrder()'s loop stays inside the table.
static_assert(sizeof(KWOSchoolApi::kRows) / sizeof(KWOSchoolApi::kRows[0]) == KWOSchoolApi::RequestCount,
              "one row per request");
// Catches what the count cannot: two rows exchanged, or one doubled while another is left out. It
// stands after the class because constexpr members can be evaluated only once the class is
// complete.
static_assert(KWOSchoolApi::inOrder(), "the rows in the order of their requests");
