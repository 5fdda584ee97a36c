#pragma once

#include "shell/ClassroomCode.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// What is made from the list of classroom codes (ClassroomCode.h) beside the
// enum: the codes registered with the SDK bridge, a message's number read
// as a code, and a code's name for the log. The switches over the values
// keep the list's values distinct: two entries of one value make two case
// labels of one value, which does not build.
class ClassroomCodeTable
{
public:
    // Every code, in the list's order: the order they are registered in.
    static QList<int> codes();

    // The code of a number from a message or a recorded point; nothing for
    // a number that is no code (a message of an unknown code stays one).
    static constexpr std::optional<ClassroomCode> fromNumber(qint64 number)
    {
        switch (number) {
#define KWO_CLASSROOM_CODE_CASE(name, value)                                                                           \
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
#define KWO_CLASSROOM_CODE_NAME(name, value)                                                                           \
    case ClassroomCode::name:                                                                                          \
        return #name;
            KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_NAME)
#undef KWO_CLASSROOM_CODE_NAME
        }
        return "?";
    }
};
