#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace demoteacher {

class SignalText;
class TeacherLog;

// Takes the students' chat lines (role 12; a line that claims another role
// is dropped) as the school's side of the room does:
// each line is passed on unchanged to the topic the room hears (so that the
// sender's client shows it as its own line), then answered with the
// script's answer ("{name}" becomes the sender's name, cut to 32 bytes).
// At most a burst of 5 lines, then one every 2 seconds: a flood of lines is
// neither passed on nor answered.
class ChatAnswerer
{
public:
    using Send = std::function<bool(const std::string &payload)>;

    static constexpr int kBurst = 5;
    static constexpr std::chrono::milliseconds kRefill{2000};
    static constexpr size_t kMaxName = 32;
    static constexpr int kStudentRole = 12;

    ChatAnswerer(std::string answer, SignalText &texts, TeacherLog &log, Send send);

    // A text heard on the room's topic; passed on and answered when it is a
    // chat line of another member and the rate allows it.
    void heard(const std::string &payload);

private:
    bool takeToken();

    const std::string m_answer;
    SignalText &m_texts;
    TeacherLog &m_log;
    Send m_send;
    std::mutex m_lock;
    double m_tokens = kBurst;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

} // namespace demoteacher
