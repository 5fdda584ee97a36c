/*
 * Checks and reads the JSON text of classroom messages. A recorded point goes through
 * unwrapRecorded first, and the message it yields still has to go through parse. Both use
 * boundedObject, which tests size and nesting before the JSON parser runs. Results are written
 * only after the last check, so a false return leaves the output as it was. No state is kept
 * between calls.
 */
#include "lesson/ClassroomMessage.h"

#include "common/ClassroomCodeTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <limits>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A bounded JSON object from text; false with the reason otherwise.
bool boundedObject(const QByteArray &utf8, QJsonObject *object, QString *error)
{
    if (utf8.size() > ClassroomMessage::MaxBytes) {
        setError(error, QStringLiteral("too large: %1 bytes").arg(utf8.size()));
        return false;
    }
    // Counted before parsing, so the parser never meets a deeper text. A depth of 64 passes; at 65
    // the count stops and the text is refused.
    if (ClassroomMessage::nestingDepth(utf8, ClassroomMessage::MaxDepth) > ClassroomMessage::MaxDepth) {
        setError(error, QStringLiteral("nested too deep"));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &parseError);
    // Text that fails to parse gives a null document, so this one test refuses broken JSON, empty
    // text and a top-level array.
    if (!doc.isObject()) {
        setError(error, QStringLiteral("not a JSON object"));
        return false;
    }
    *object = doc.object();
    return true;
}

// The name of the first id member of data whose text is not a short id;
// empty when all are.
QString longIdName(const QJsonValue &data)
{
    // Data that is not an object reads as an empty one and passes. Only its direct members are
    // looked at, not ids nested deeper.
    const QJsonObject object = data.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString &name = it.key();
        if (!name.endsWith(QLatin1String("Id")) && name != QLatin1String("id"))
            continue;
        // An id that is a number passes. The name comes from the message too, so it is quoted in
        // the error only if it is short and plain itself, else as "?".
        if (it.value().isString() && !ClassroomMessage::isShortId(it.value().toString()))
            return ClassroomMessage::isShortId(name) ? name : QStringLiteral("?");
    }
    return QString();
}

// The message's number: a whole number within the int range, else 0 (no
// code). It is read within its range before any conversion, so that a number
// beyond it never wraps into another code.
int codeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!(number >= double(std::numeric_limits<int>::min()) && number <= double(std::numeric_limits<int>::max())))
        return 0;
    const int code = int(number);
    // A fraction does not survive the round trip: 12.5 becomes 12, which differs, so the result is
    // 0.
    return double(code) == number ? code : 0;
}

} // namespace

bool ClassroomMessage::isShortId(const QString &id)
{
    if (id.size() > MaxIdChars)
        return false;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        // Excludes the space and control characters below it, and everything from 0x7f up, which
        // takes in all non-ASCII text.
        if (u <= 0x20 || u >= 0x7f || c == QLatin1Char('"') || c == QLatin1Char('\''))
            return false;
    }
    return true;
}

int ClassroomMessage::nestingDepth(const QByteArray &json, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // An escaped character is skipped, so the \" in "a\"{" does not end the string and its
            // brace is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return limit + 1;
            }
            break;
        case '}':
        case ']':
            // A stray closing bracket must not take the depth below zero, or later nesting would
            // be counted too low.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

bool ClassroomMessage::parse(const QString &text, ClassroomMessage *out, QString *error)
{
    // A QString holds at least one byte of UTF-8 per UTF-16 unit: a text
    // far beyond the bound is turned away before it is converted.
    if (text.size() > MaxBytes) {
        setError(error, QStringLiteral("too large: %1 characters").arg(text.size()));
        return false;
    }
    QJsonObject object;
    if (!boundedObject(text.toUtf8(), &object, error))
        return false;
    // Tests for presence, so a "data" of null is accepted.
    if (!object.contains(QLatin1String("code")) || !object.contains(QLatin1String("data"))) {
        setError(error, QStringLiteral("no \"code\" or no \"data\""));
        return false;
    }
    const QJsonValue data = object.value(QLatin1String("data"));
    const QString longId = longIdName(data);
    if (!longId.isEmpty()) {
        setError(error, QStringLiteral("the id \"%1\" is not a short plain text").arg(longId));
        return false;
    }
    out->code = codeNumber(object.value(QLatin1String("code")));
    out->known = ClassroomCodeTable::fromNumber(out->code);
    out->data = data;
    return true;
}

bool ClassroomMessage::unwrapRecorded(const QString &point, QString *message, QString *error)
{
    // Splits at the first bar, so further bars may occur in the JSON. The text before it is not
    // checked.
    const int bar = point.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        setError(error, QStringLiteral("no separator"));
        return false;
    }
    if (point.size() - bar - 1 > MaxBytes) {
        setError(error, QStringLiteral("too large: %1 characters").arg(point.size() - bar - 1));
        return false;
    }
    QJsonObject wrapper;
    if (!boundedObject(point.mid(bar + 1).toUtf8(), &wrapper, error))
        return false;
    // The body is a string within the wrapper, so its own brackets were not counted; its nesting
    // is checked when it goes through parse.
    const QJsonValue body = wrapper.value(QLatin1String("body"));
    if (!body.isString()) {
        setError(error, QStringLiteral("no \"body\" text"));
        return false;
    }
    *message = body.toString();
    return true;
}
