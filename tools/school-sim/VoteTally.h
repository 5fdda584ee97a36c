#pragma once

#include <json/value.h>

#include <string>
#include <utility>
#include <vector>

namespace schoolsim {

// The statistics of one vote or answer card, counted from the answers this
// server has recorded: the asking student's own answer among the votes of a
// fixed class. A route's "tally" object configures it:
//   {"answerPath": "/...", "options": ["A", "B"], "class": {"A": 3, "B": 5},
//    "correct": "B"}
// "class" gives the classmates' votes per option (missing options have none);
// "correct" is left out for a vote without a right answer. With
// "reply": "save" the route is the answer's save itself and answers with the
// answer the request carries and the card's right one (see saveAnswer).
class VoteTally
{
public:
    static constexpr std::size_t kMaxOptions = 26;
    static constexpr Json::Int64 kMaxClassVotes = 100000;

    // Reads a "tally" object; false with a message when it is not valid.
    static bool fromJson(const Json::Value &object, VoteTally &out, std::string &error);

    // The path whose recorded requests are the answers.
    const std::string &answerPath() const { return m_answerPath; }

    // The statistics request's answer: {"success": true, "code": 0,
    // "message": "", "data": {"myChoice", "correctChoice", "totalVoteCount",
    // "options": [{"option", "voteCount"}, ...]}}. The interaction is the
    // request body's "pushLogId" and the student its "qvzStudentId"; of the
    // recorded answers (bodies with "logId", "qvzStudentId" and "answers")
    // the student's last one for that interaction counts.
    Json::Value answer(const Json::Value &statBody, const Json::Value &recordedAnswers) const;

    // True for a "reply": "save" tally: the route answers the save request.
    bool answersSave() const { return m_answersSave; }
    // The save request's answer: {"success": true, "code": 0, "message": "",
    // "data": {"answer", "correctAnswer", "coinsCount": 0, "comboCount": 0}},
    // "answer" being the first of the request body's "answers".
    Json::Value saveAnswer(const Json::Value &saveBody) const;

private:
    std::string m_answerPath;
    std::vector<std::pair<std::string, Json::Int64>> m_options; // option, classmates' votes
    std::string m_correct;
    bool m_answersSave = false;
};

} // namespace schoolsim
