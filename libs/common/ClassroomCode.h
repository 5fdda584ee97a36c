#pragma once

// The teacher side's classroom message codes: the "code" of a classroom
// message the client receives, and the type a recorded one is replayed
// under.
//
// KWO_CLASSROOM_CODES is their one list: each code once, with its name, its
// value, what the lesson's recordings do with it (a set of the uses below)
// and what its message does, in the order the client registers them with the
// SDK bridge. The enum below, the registration table, the reading of a
// message's number, a code's name in the log and each recording's codes are
// all made from it (ClassroomCodeTable.h); a value written twice does not
// build there. Everything else names a code only through the enum or the
// table, and tests/layers/check_codes.py finds a code's number written
// anywhere else in the tree.
//
// A new code is listed here, then handled where the compiler asks: the live
// window's switch (client/livingroom) and the replay window's
// (client/replayroom) take every code, and the replay's marker list takes
// every code it marks. ARCHITECTURE.md, "Adding a classroom interaction",
// goes through the rest.

// What the lesson's recordings do with a code: the list's third column, a
// set of these.
namespace classroomrecording {
enum Use : unsigned {
    Live = 0,          // nothing: the code is heard live only
    Carrier = 1u << 0, // a recorded point of this outer code carries a classroom message in its "body"
    Lesson = 1u << 1,  // the recorded lesson, played in the live window, plays the message back
    Replay = 1u << 2,  // the replay window plays the message back
    Marker = 1u << 3,  // the replay's marker list offers the message as an interaction to go back to
};
} // namespace classroomrecording

#define KWO_CLASSROOM_CODES(X)                                                                                         \
    X(LecturerClassOn, 1000001, Live)   /* the lecturer's class starts: the student moves to the lecturer room */      \
    X(LecturerClassOff, 1000002, Live)  /* the lecturer's class ends: the lecturer room shows class over */            \
    X(AssistantClassOn, 1000003, Live)  /* the assistant's class starts: the student moves to the assistant room */    \
    X(AssistantClassOff, 1000004, Live) /* the assistant's class ends: the assistant room shows class over */          \
    X(VoteStart, 1000005, Lesson | Replay | Marker) /* a vote or answer card opens */                                  \
    X(VoteEnd, 1000006, Lesson | Replay)            /* the vote ends: its statistics show */                           \
    X(RedPacket, 1000007, Lesson | Replay | Marker) /* a red packet drops */                                           \
    X(HandsUpOpen, 1000008, Live)                   /* the group's hands-up opens */                                   \
    X(HandsUpClose, 1000009, Live)                  /* the group's hands-up closes */                                  \
    X(SpeakingStart, 1000010, Live)     /* a group member speaks: the speaker comes from the group's speech result */  \
    X(SpeakingEnd, 1000011, Live)       /* the speech ends: the local speaker's likes are counted */                   \
    X(SwitchPushRoom, 1000012, Live)    /* the listed students move their picture into the group room, or back */      \
    X(PraiseListOpen, 1000013, Live)    /* the praise board opens */                                                   \
    X(PraiseListClose, 1000014, Live)   /* the praise board closes */                                                  \
    X(SpeakingForcedEnd, 1000015, Live) /* the teacher ends the speech */                                              \
    X(FinalPkResult, 1000016, Live)     /* the team PK's final result shows */                                         \
    X(LinkmicStart, 1000017, Live)      /* the assistant's link-mic panel opens */                                     \
    X(LinkmicEnd, 1000018, Live)        /* the assistant's link-mic panel closes */                                    \
    X(StudentLinkmicStart, 1000019, Live) /* a student goes on the assistant's link-mic */                             \
    X(StudentLinkmicEnd, 1000020, Live)   /* the student leaves the assistant's link-mic */                            \
    X(HomeworkPush, 1000029, Live)        /* after-class homework is pushed */                                         \
    X(HomeworkCollect, 1000030, Live)     /* after-class homework is collected */                                      \
    X(CarriedMessage, 1000100, Carrier)   /* carries a classroom message in its "body" (recorded points) */            \
    X(ExerciseSend, 1000101, Carrier | Lesson | Replay | Marker) /* an exercise, game page or voice talk is sent */    \
    X(ExerciseEnd, 1000102, Carrier | Lesson | Replay)           /* the exercise ends: its PK result is asked for */   \
    X(InteractRankingOpen, 1000103, Live)                        /* the interaction ranking shows */                   \
    X(InteractRankingClose, 1000104, Live)                       /* the interaction ranking is withdrawn */            \
    X(EmergencyStreamSwitch, 1000021, Live) /* the lecturer takes the stream over: back into the lecturer room */      \
    X(StudentLike, 1050001, Live)           /* a like for a speaking classmate */                                      \
    X(StudentSpeech, 1050002, Live)         /* a named student's speech starts (the group-speech reply's flow) */      \
    X(StudentHandUp, 1050003, Live)         /* a classmate raises a hand */                                            \
    X(GroupPkScore, 1050005, Live)          /* a point for a team of the PK */                                         \
    X(StudentCombo, 1050008, Live)          /* a student's answer combo */                                             \
    X(VoiceTalk, 1050009, Live)             /* a step of the role-play voice talk: pairing, turn, score, settlement */ \
    X(EvaluationPop, 1000035, Live)         /* the end-of-lesson evaluation card, when the school says it shows */     \
    X(CourseRecommendStart, 1000105, Replay | Marker) /* the course recommendation card shows */                       \
    X(CourseRecommendEnd, 1000106, Replay)            /* the course recommendation card is withdrawn */                \
    X(LecturerLinkmicStart, 1000031, Live)            /* the lecturer's link-mic opens */                              \
    X(LecturerLinkmicEnd, 1000032, Live)              /* the lecturer's link-mic closes */                             \
    X(LecturerStudentLinkmicStart, 1000033, Live)     /* a student goes on the lecturer's link-mic */                  \
    X(LecturerStudentLinkmicEnd, 1000034, Live)       /* the student leaves the lecturer's link-mic */                 \
    X(SpeakRequestAgreed, 1000037, Live)  /* the student's speech request is agreed: the microphone opens */           \
    X(SpeakRequestRefused, 1000038, Live) /* the student's speech request is refused */                                \
    X(SpeakInvitation, 1000039, Live)     /* the teacher invites the student to talk */

// A classroom message code. A number read from a message becomes one only
// through ClassroomCodeTable::fromNumber, which leaves an unknown number out.
enum class ClassroomCode {
#define KWO_CLASSROOM_CODE_ENUMERATOR(name, value, use) name = value,
    KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_ENUMERATOR)
#undef KWO_CLASSROOM_CODE_ENUMERATOR
};
