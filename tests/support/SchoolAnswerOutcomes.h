#pragma once

#include <QJsonObject>
#include <QSignalSpy>
#include <QString>

#include <map>

// The outcomes against which every reader of a school answer is played: its
// own answer, failure, time-out, empty answer and answer of the wrong shape,
// another request's answer and failure on the same path while its own is
// under way, and its own answer after the reader was closed.
namespace testsupport {

enum class Outcome {
    OwnAnswer,
    OwnFailure,
    OwnTimeOut,
    OwnEmptyAnswer,
    OwnWrongShape,
    OtherAnswer,
    OtherFailure,
    AnswerAfterClose
};

constexpr Outcome kAllOutcomes[] = {Outcome::OwnAnswer,      Outcome::OwnFailure,      Outcome::OwnTimeOut,
                                    Outcome::OwnEmptyAnswer, Outcome::OwnWrongShape,   Outcome::OtherAnswer,
                                    Outcome::OtherFailure,   Outcome::AnswerAfterClose};

inline const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::OwnAnswer:
        return "own answer";
    case Outcome::OwnFailure:
        return "own failure";
    case Outcome::OwnTimeOut:
        return "own time-out";
    case Outcome::OwnEmptyAnswer:
        return "own empty answer";
    case Outcome::OwnWrongShape:
        return "own answer of the wrong shape";
    case Outcome::OtherAnswer:
        return "another request's answer on the path";
    case Outcome::OtherFailure:
        return "another request's failure on the path";
    case Outcome::AnswerAfterClose:
        return "own answer after the reader was closed";
    }
    return "";
}

// Whether the outcome is a failure of the reader's own request.
inline bool isOwnFailure(Outcome outcome)
{
    return outcome == Outcome::OwnFailure || outcome == Outcome::OwnTimeOut || outcome == Outcome::OwnEmptyAnswer
           || outcome == Outcome::OwnWrongShape;
}

// What the student sees after each outcome of a reader's row.
struct SeenAfter
{
    QString answered; // its own answer
    QString failed;   // each failure of its own request
    QString nothing;  // before either, and after another request's outcome
    QString afterClose;
    // The outcomes after which the student sees something else, each with
    // what that is.
    std::map<Outcome, QString> except = {};

    QString of(Outcome outcome) const
    {
        const auto found = except.find(outcome);
        if (found != except.end())
            return found->second;
        if (outcome == Outcome::OwnAnswer)
            return answered;
        if (isOwnFailure(outcome))
            return failed;
        if (outcome == Outcome::AnswerAfterClose)
            return afterClose;
        return nothing;
    }
};

// Whether the operator told the answer (finished: sglHttpRequestFinish) or
// the failure (failed: sglHttpRequestFailed) of request id.
inline bool hasEnded(const QSignalSpy &finished, const QSignalSpy &failed, int id)
{
    for (const QList<QVariant> &signal : finished)
        if (signal.at(1).toJsonObject().value("replayId").toInt() == id)
            return true;
    for (const QList<QVariant> &signal : failed)
        if (signal.at(0).toInt() == id)
            return true;
    return false;
}

} // namespace testsupport
