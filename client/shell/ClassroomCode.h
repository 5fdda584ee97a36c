#pragma once

// The teacher side's classroom message codes: the "code" of a classroom
// message the window receives, and the type a recorded one is replayed
// under.
//
// KWO_CLASSROOM_CODES is their one list: each code once, with its name, its
// value and what its message does, in the order the client registers them
// with the SDK bridge. The enum below, the registration table, the reading of
// a message's number and a code's name in the log are all made from it
// (ClassroomCodeTable); a value written twice does not build there. The rest
// of the client names a code only through the enum, and
// tests/layers/check_codes.py finds a code's number written anywhere else in
// client/.
#define KWO_CLASSROOM_CODES(X)                                                                                         \
    X(LecturerClassOn, 1000001)       /* the lecturer's class starts: the student moves to the lecturer room */        \
    X(LecturerClassOff, 1000002)      /* the lecturer's class ends: the lecturer room shows class over */              \
    X(AssistantClassOn, 1000003)      /* the assistant's class starts: the student moves to the assistant room */      \
    X(AssistantClassOff, 1000004)     /* the assistant's class ends: the assistant room shows class over */            \
    X(VoteStart, 1000005)             /* a vote or answer card opens */                                                \
    X(VoteEnd, 1000006)               /* the vote ends: its statistics show */                                         \
    X(RedPacket, 1000007)             /* a red packet drops */                                                         \
    X(HandsUpOpen, 1000008)           /* the group's hands-up opens */                                                 \
    X(HandsUpClose, 1000009)          /* the group's hands-up closes */                                                \
    X(SpeakingStart, 1000010)         /* a group member speaks: the speaker comes from the group's speech result */    \
    X(SpeakingEnd, 1000011)           /* the speech ends: the local speaker's likes are counted */                     \
    X(SwitchPushRoom, 1000012)        /* the listed students move their picture into the group room, or back */        \
    X(PraiseListOpen, 1000013)        /* the praise board opens */                                                     \
    X(PraiseListClose, 1000014)       /* the praise board closes */                                                    \
    X(SpeakingForcedEnd, 1000015)     /* the teacher ends the speech */                                                \
    X(FinalPkResult, 1000016)         /* the team PK's final result shows */                                           \
    X(LinkmicStart, 1000017)          /* the assistant's link-mic panel opens */                                       \
    X(LinkmicEnd, 1000018)            /* the assistant's link-mic panel closes */                                      \
    X(StudentLinkmicStart, 1000019)   /* a student goes on the assistant's link-mic */                                 \
    X(StudentLinkmicEnd, 1000020)     /* the student leaves the assistant's link-mic */                                \
    X(HomeworkPush, 1000029)          /* after-class homework is pushed */                                             \
    X(HomeworkCollect, 1000030)       /* after-class homework is collected */                                          \
    X(CarriedMessage, 1000100)        /* carries a classroom message in its "body" (recorded points) */                \
    X(ExerciseSend, 1000101)          /* an exercise, game page or voice talk is sent */                               \
    X(ExerciseEnd, 1000102)           /* the exercise ends: its PK result is asked for */                              \
    X(InteractRankingOpen, 1000103)   /* the interaction ranking shows */                                              \
    X(InteractRankingClose, 1000104)  /* the interaction ranking is withdrawn */                                       \
    X(EmergencyStreamSwitch, 1000021) /* the lecturer takes the stream over: back into the lecturer room */            \
    X(StudentLike, 1050001)           /* a like for a speaking classmate */                                            \
    X(StudentSpeech, 1050002)         /* a named student's speech starts (the group-speech reply's flow) */            \
    X(StudentHandUp, 1050003)         /* a classmate raises a hand */                                                  \
    X(GroupPkScore, 1050005)          /* a point for a team of the PK */                                               \
    X(StudentCombo, 1050008)          /* a student's answer combo */                                                   \
    X(VoiceTalk, 1050009)             /* a step of the role-play voice talk: pairing, turn, score, settlement */       \
    X(EvaluationPop, 1000035)         /* the end-of-lesson evaluation card, when the school says it shows */           \
    X(CourseRecommendStart, 1000105)  /* the course recommendation card shows */                                       \
    X(CourseRecommendEnd, 1000106)    /* the course recommendation card is withdrawn */                                \
    X(LecturerLinkmicStart, 1000031)  /* the lecturer's link-mic opens */                                              \
    X(LecturerLinkmicEnd, 1000032)    /* the lecturer's link-mic closes */                                             \
    X(LecturerStudentLinkmicStart, 1000033) /* a student goes on the lecturer's link-mic */                            \
    X(LecturerStudentLinkmicEnd, 1000034)   /* the student leaves the lecturer's link-mic */                           \
    X(SpeakRequestAgreed, 1000037)          /* the student's speech request is agreed: the microphone opens */         \
    X(SpeakRequestRefused, 1000038)         /* the student's speech request is refused */                              \
    X(SpeakInvitation, 1000039)             /* the teacher invites the student to talk */

// A classroom message code. A number read from a message becomes one only
// through ClassroomCodeTable::fromNumber, which leaves an unknown number out.
enum class ClassroomCode {
#define KWO_CLASSROOM_CODE_ENUMERATOR(name, value) name = value,
    KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_ENUMERATOR)
#undef KWO_CLASSROOM_CODE_ENUMERATOR
};
