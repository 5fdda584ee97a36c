#pragma once

#include "common/ClassroomCode.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// What is made from the list of classroom codes (ClassroomCode.h) beside the
// enum: the codes registered with the SDK bridge, a message's number read
// as a code, a code's name for the log, and what the recordings do with a
// code. The switches over the values keep the list's values distinct: two
// entries of one value make two case labels of one value, which does not
// build. A header only, so that the libraries below the client read the
// same list (the recorded lesson's points of libs/pendra, the replay
// player's timeline of external/playback).
class ClassroomCodeTable
{
public:
    // Every code, in the list's order: the order they are registered in.
    static QList<int> codes()
    {
#define KWO_CLASSROOM_CODE_ROW(name, value, use) value,
        return {KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_ROW)};
#undef KWO_CLASSROOM_CODE_ROW
    }

    // The code of a number from a message or a recorded point; nothing for
    // a number that is no code (a message of an unknown code stays one).
    static constexpr std::optional<ClassroomCode> fromNumber(qint64 number)
    {
        switch (number) {
#define KWO_CLASSROOM_CODE_CASE(name, value, use)                                                                      \
    case value:                                                                                                        \
        return ClassroomCode::name;
            KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_CASE)
#undef KWO_CLASSROOM_CODE_CASE
        default:
            return std::nullopt;
        }
    }

    // The code's name as the list writes it ("VoteStart").
    static constexpr const char *name(ClassroomCode code)
    {
        switch (code) {
#define KWO_CLASSROOM_CODE_NAME(name, value, use)                                                                      \
    case ClassroomCode::name:                                                                                          \
        return #name;
            KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_NAME)
#undef KWO_CLASSROOM_CODE_NAME
        }
        return "?";
    }

    // What the recordings do with the code: the list's third column, a set
    // of classroomrecording::Use.
    static constexpr unsigned recordingUses(ClassroomCode code)
    {
        using namespace classroomrecording;
        switch (code) {
#define KWO_CLASSROOM_CODE_USES(name, value, use)                                                                      \
    case ClassroomCode::name:                                                                                          \
        return use;
            KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_USES)
#undef KWO_CLASSROOM_CODE_USES
        }
        return Live;
    }

    // Whether the number is a code that the recordings put to the use
    // ("Is a recorded point of this number a carrier?"); no for a number
    // that is no code.
    static constexpr bool recordedAs(qint64 number, classroomrecording::Use use)
    {
        const std::optional<ClassroomCode> code = fromNumber(number);
        return code && (recordingUses(*code) & use) != 0;
    }
};
