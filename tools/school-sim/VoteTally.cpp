/*
 * Builds the JSON replies of a vote or answer-card route from a checked configuration and the
 * request bodies handed in. The configuration is read first into an object that the reply methods
 * only read, so one object can serve many requests. The statistics add the asking student's own
 * recorded answer to the fixed class votes, while the save reply looks only at the request it is
 * given. Ids and answers are compared as text, so the number 42 and the text "42" match.
 */
#include "school-sim/VoteTally.h"

#include "school-sim/Replies.h"
#include "school-sim/RequestFacts.h"

namespace schoolsim {

namespace {
constexpr std::size_t kMaxOptionLength = 16;

// A JSON text or number as text; anything else is "".
std::string text(const Json::Value &value)
{
    if (value.isString())
        return value.asString();
    // A whole number only: 2.5 falls through to the empty text. The unsigned form is tried first
    // because it also holds values above the signed 64-bit range; negative numbers take the signed
    // one.
    if (value.isIntegral())
        return value.isUInt64() ? std::to_string(value.asUInt64()) : std::to_string(value.asInt64());
    return std::string();
}

// The answer a recorded answer body gives: the first of "answers" (or the
// text itself).
std::string firstAnswer(const Json::Value &answers)
{
    // An empty list and a missing "answers" (null here) both end as the empty text, which means no
    // answer.
    if (answers.isArray())
        return answers.empty() ? std::string() : text(answers[0]);
    return text(answers);
}

} // namespace

bool VoteTally::fromJson(const Json::Value &object, VoteTally &out, std::string &error)
{
    if (!object.isObject()) {
        error = "\"tally\" must be an object";
        return false;
    }
    // Filled on the side and moved to out only at the end, so a failed read leaves the caller's
    // tally as it was.
    VoteTally tally;
    const Json::Value &path = object["answerPath"];
    if (!path.isString() || path.asString().empty() || path.asString().front() != '/') {
        error = "\"tally\" needs an \"answerPath\" beginning with \"/\"";
        return false;
    }
    tally.m_answerPath = path.asString();

    const Json::Value &options = object["options"];
    if (!options.isArray() || options.empty() || options.size() > kMaxOptions) {
        error = "\"tally\" needs \"options\": 1 to " + std::to_string(kMaxOptions) + " texts";
        return false;
    }
    // The choice yields a temporary value in both cases, and the reference keeps it alive to the
    // end of the function. Without "class" every option starts at 0.
    const Json::Value &votes = object.isMember("class") ? object["class"] : Json::Value(Json::objectValue);
    if (!votes.isObject()) {
        error = "\"tally\" \"class\" must be an object of vote counts";
        return false;
    }
    for (const Json::Value &option : options) {
        if (!option.isString() || option.asString().empty() || option.asString().size() > kMaxOptionLength) {
            error = "\"tally\" options must be texts of 1 to " + std::to_string(kMaxOptionLength) + " bytes";
            return false;
        }
        const std::string name = option.asString();
        Json::Int64 count = 0;
        if (votes.isMember(name)) {
            if (!votes[name].isIntegral() || votes[name].asInt64() < 0 || votes[name].asInt64() > kMaxClassVotes) {
                error = "\"tally\" \"class\" counts must be whole numbers from 0 to " + std::to_string(kMaxClassVotes);
                return false;
            }
            count = votes[name].asInt64();
        }
        tally.m_options.emplace_back(name, count);
    }
    // The loop above looks up only listed options, so a misspelt name in "class" would otherwise
    // be dropped silently and its votes lost.
    for (const auto &name : votes.getMemberNames()) {
        bool known = false;
        for (const auto &option : tally.m_options)
            known = known || option.first == name;
        if (!known) {
            error = "\"tally\" \"class\" names an option that is not in \"options\": " + name;
            return false;
        }
    }

    if (object.isMember("correct")) {
        if (!object["correct"].isString()) {
            error = "\"tally\" \"correct\" must be a text";
            return false;
        }
        tally.m_correct = object["correct"].asString();
    }
    if (object.isMember("reply")) {
        const Json::Value &reply = object["reply"];
        if (!reply.isString() || (reply.asString() != "save" && reply.asString() != "stat")) {
            error = "\"tally\" \"reply\" must be \"stat\" or \"save\"";
            return false;
        }
        tally.m_answersSave = reply.asString() == "save";
    }
    out = std::move(tally);
    return true;
}

Json::Value VoteTally::answer(const Json::Value &statBody, const Json::Value &recordedAnswers) const
{
    const std::string interaction = statBody.isObject() ? text(statBody["pushLogId"]) : std::string();
    const std::string student = statBody.isObject() ? text(statBody["qvzStudentId"]) : std::string();
    std::string mine;
    // A request without an interaction id matches nothing and gets the class votes alone.
    if (!interaction.empty()) {
        for (const Json::Value &entry : recordedAnswers) {
            if (entry["bodyCut"].asBool())
                continue;
            const Json::Value body = requestfacts::bodyValue(entry["body"].asString());
            // No break on a match: a later entry overwrites mine, which is how the last answer
            // comes to count.
            if (body.isObject() && text(body["logId"]) == interaction && text(body["qvzStudentId"]) == student)
                mine = firstAnswer(body["answers"]);
        }
    }

    Json::Value options(Json::arrayValue);
    Json::Int64 total = 0;
    for (const auto &option : m_options) {
        // With A 3, B 5 and mine "B" the counts are 3 and 6, the total 9. An empty mine adds
        // nothing, since option names are never empty; an answer outside the options adds nothing
        // either but is still returned as myChoice.
        const Json::Int64 votes = option.second + (option.first == mine ? 1 : 0);
        Json::Value item;
        item["option"] = option.first;
        item["voteCount"] = votes;
        options.append(std::move(item));
        total += votes;
    }
    Json::Value data;
    data["myChoice"] = mine;
    data["correctChoice"] = m_correct;
    data["totalVoteCount"] = total;
    data["options"] = std::move(options);
    return replies::success(std::move(data));
}

Json::Value VoteTally::saveAnswer(const Json::Value &saveBody) const
{
    Json::Value data;
    data["answer"] = saveBody.isObject() ? firstAnswer(saveBody["answers"]) : std::string();
    data["correctAnswer"] = m_correct;
    data["coinsCount"] = 0;
    data["comboCount"] = 0;
    return replies::success(std::move(data));
}

} // namespace schoolsim
