#pragma once

#include "common/ClassroomCode.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One classroom message of the teacher side: a JSON object with a numeric
// "code" and a "data" member of any type. Text from the signalling channel
// or a recorded lesson is read here, bounded in size and nesting before it
// is parsed, so that a malformed or oversized message is turned away with a
// reason instead of reaching a handler.
class ClassroomMessage
{
public:
    // Bounds of one message text: its UTF-8 bytes and its array/object
    // nesting.
    static constexpr int MaxBytes = 1024 * 1024;
    static constexpr int MaxDepth = 64;
    // The longest id a message may carry: the ids (members of "data" whose
    // name ends in "Id", such as "logId" or "handLogId") go into requests,
    // properties and the log.
    static constexpr int MaxIdChars = 128;

    // Reads a message text. False, with the reason in error, for a text
    // beyond the bounds, one that is not a JSON object, an object without
    // "code" or "data", or one whose data holds an id text that is not
    // short (see isShortId). "code" reads as an int (0 when it is not a
    // number), and as the classroom code of that number when it is one
    // (nothing for an unknown code).
    static bool parse(const QString &text, ClassroomMessage *out, QString *error = nullptr);

    // An id text as messages may carry it: at most MaxIdChars printable
    // ASCII characters, without spaces or quotes (empty is allowed).
    static bool isShortId(const QString &id);

    // Unwraps a recorded-lesson point "code|{..."body":"<message>"...}":
    // the message text of its "body" member. False without a "|" (error
    // "no separator"), and for a wrapper beyond the bounds, not an object,
    // or without a "body" text.
    static bool unwrapRecorded(const QString &point, QString *message, QString *error = nullptr);

    // The deepest array/object nesting of a JSON text, counted without
    // parsing (brackets inside strings are skipped); stops counting once
    // limit is passed and returns limit + 1.
    static int nestingDepth(const QByteArray &json, int limit);

    int code = 0;
    std::optional<ClassroomCode> known;
    QJsonValue data;
};
