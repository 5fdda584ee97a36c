#pragma once

// The teacher side's classroom message codes: the "code" of a classroom
// message the window receives, and the type a recorded one is replayed
// under. The rest of the client names a code only by its constant; the
// client registers them with the SDK bridge from ClassroomCodeTable.cpp, and
// tests/layers/check_codes.py finds a bare one anywhere else in client/.
namespace ClassroomCode {

// Class on and off.
constexpr int LecturerClassOn = 1000001;       // the lecturer's class starts: the student moves to the lecturer room
constexpr int LecturerClassOff = 1000002;      // the lecturer's class ends: the lecturer room shows class over
constexpr int AssistantClassOn = 1000003;      // the assistant's class starts: the student moves to the assistant room
constexpr int AssistantClassOff = 1000004;     // the assistant's class ends: the assistant room shows class over
constexpr int EmergencyStreamSwitch = 1000021; // the lecturer takes the stream over: back into the lecturer room

// Cards the teacher opens and closes.
constexpr int VoteStart = 1000005;            // a vote or answer card opens
constexpr int VoteEnd = 1000006;              // the vote ends: its statistics show
constexpr int RedPacket = 1000007;            // a red packet drops
constexpr int PraiseListOpen = 1000013;       // the praise board opens
constexpr int PraiseListClose = 1000014;      // the praise board closes
constexpr int FinalPkResult = 1000016;        // the team PK's final result shows
constexpr int HomeworkPush = 1000029;         // after-class homework is pushed
constexpr int HomeworkCollect = 1000030;      // after-class homework is collected
constexpr int EvaluationPop = 1000035;        // the end-of-lesson evaluation card, when the school says it shows
constexpr int ExerciseSend = 1000101;         // an exercise, game page or voice talk is sent
constexpr int ExerciseEnd = 1000102;          // the exercise ends: its PK result is asked for
constexpr int InteractRankingOpen = 1000103;  // the interaction ranking shows
constexpr int InteractRankingClose = 1000104; // the interaction ranking is withdrawn
constexpr int CourseRecommendStart = 1000105; // the course recommendation card shows
constexpr int CourseRecommendEnd = 1000106;   // the course recommendation card is withdrawn

// Hands up, speech and the group room.
constexpr int HandsUpOpen = 1000008;         // the group's hands-up opens
constexpr int HandsUpClose = 1000009;        // the group's hands-up closes
constexpr int SpeakingStart = 1000010;       // a group member speaks: the speaker comes from the group's speech result
constexpr int SpeakingEnd = 1000011;         // the speech ends: the local speaker's likes are counted
constexpr int SwitchPushRoom = 1000012;      // the listed students move their picture into the group room, or back
constexpr int SpeakingForcedEnd = 1000015;   // the teacher ends the speech
constexpr int SpeakRequestAgreed = 1000037;  // the student's speech request is agreed: the microphone opens
constexpr int SpeakRequestRefused = 1000038; // the student's speech request is refused
constexpr int SpeakInvitation = 1000039;     // the teacher invites the student to talk
constexpr int StudentLike = 1050001;         // a like for a speaking classmate
constexpr int StudentSpeech = 1050002;       // a named student's speech starts (the group-speech reply's flow)
constexpr int StudentHandUp = 1050003;       // a classmate raises a hand
constexpr int GroupPkScore = 1050005;        // a point for a team of the PK
constexpr int StudentCombo = 1050008;        // a student's answer combo
constexpr int VoiceTalk = 1050009;           // a step of the role-play voice talk: pairing, turn, score, settlement

// The link-mic: the assistant's, then the lecturer's.
constexpr int LinkmicStart = 1000017;                // the link-mic panel opens
constexpr int LinkmicEnd = 1000018;                  // the link-mic panel closes
constexpr int StudentLinkmicStart = 1000019;         // a student goes on the link-mic
constexpr int StudentLinkmicEnd = 1000020;           // the student leaves the link-mic
constexpr int LecturerLinkmicStart = 1000031;        // the lecturer's link-mic opens
constexpr int LecturerLinkmicEnd = 1000032;          // the lecturer's link-mic closes
constexpr int LecturerStudentLinkmicStart = 1000033; // a student goes on the lecturer's link-mic
constexpr int LecturerStudentLinkmicEnd = 1000034;   // the student leaves the lecturer's link-mic

// Carrying another.
constexpr int CarriedMessage = 1000100; // carries a classroom message in its "body" (recorded points)

} // namespace ClassroomCode
