// The registered classroom codes, one a row, in their registration order
// (the order the bridge has always been given them in).
#include "shell/ClassroomCodeTable.h"

#include "shell/ClassroomCode.h"

#include <iterator>

namespace {

using namespace ClassroomCode;

constexpr int Registered[] = {
    LecturerClassOn,
    LecturerClassOff,
    AssistantClassOn,
    AssistantClassOff,
    VoteStart,
    VoteEnd,
    RedPacket,
    HandsUpOpen,
    HandsUpClose,
    SpeakingStart,
    SpeakingEnd,
    SwitchPushRoom,
    PraiseListOpen,
    PraiseListClose,
    SpeakingForcedEnd,
    FinalPkResult,
    LinkmicStart,
    LinkmicEnd,
    StudentLinkmicStart,
    StudentLinkmicEnd,
    HomeworkPush,
    HomeworkCollect,
    CarriedMessage,
    ExerciseSend,
    ExerciseEnd,
    InteractRankingOpen,
    InteractRankingClose,
    EmergencyStreamSwitch,
    StudentLike,
    StudentSpeech,
    StudentHandUp,
    GroupPkScore,
    StudentCombo,
    VoiceTalk,
    EvaluationPop,
    CourseRecommendStart,
    CourseRecommendEnd,
    LecturerLinkmicStart,
    LecturerLinkmicEnd,
    LecturerStudentLinkmicStart,
    LecturerStudentLinkmicEnd,
    SpeakRequestAgreed,
    SpeakRequestRefused,
    SpeakInvitation,
};

} // namespace

QList<int> ClassroomCodeTable::codes()
{
    return QList<int>(std::begin(Registered), std::end(Registered));
}
