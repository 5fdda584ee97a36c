/*
 * Handles one chat payload at a time: it is parsed, checked for its role, charged against a token
 * bucket, passed on and then answered. The role check comes before the bucket, so dropped lines
 * use up no tokens.
 */
#include "demo-teacher/ChatAnswerer.h"

#include "demo-teacher/SignalText.h"
#include "demo-teacher/TeacherLog.h"

namespace demoteacher {

namespace {

// Cuts to at most max bytes without splitting a character. With max 32 and a three-byte character
// at bytes 31 to 33, byte 32 is a continuation byte, so the cut moves back to 31.
std::string cutUtf8(std::string text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

} // namespace

ChatAnswerer::ChatAnswerer(std::string answer, SignalText &texts, TeacherLog &log, Send send)
    : m_answer(std::move(answer))
    , m_texts(texts)
    , m_log(log)
    , m_send(std::move(send))
{
}

void ChatAnswerer::heard(const std::string &payload)
{
    HeardChat chat;
    if (!m_texts.readChat(payload, &chat))
        return;
    if (chat.role != kStudentRole) {
        m_log.write("a chat line that claims role " + std::to_string(chat.role) + " dropped");
        return;
    }
    if (!takeToken()) {
        m_log.write("a chat line of " + std::to_string(chat.textLength) + " bytes left unanswered (too many lines)");
        return;
    }
    m_send(payload);
    std::string answer = m_answer;
    const std::string name = cutUtf8(chat.userName, kMaxName);
    // The search resumes behind the inserted name, so a name that itself contains "{name}" cannot
    // loop forever.
    for (size_t at = answer.find("{name}"); at != std::string::npos; at = answer.find("{name}", at + name.size()))
        answer.replace(at, 6, name);
    if (!m_answer.empty() && m_send(m_texts.chatLine(answer)))
        m_log.write("answered a chat line of " + std::to_string(chat.textLength) + " bytes");
}

bool ChatAnswerer::takeToken()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto now = std::chrono::steady_clock::now();
    // One second adds 0.5 token; fractions add up, also across refused calls.
    m_tokens += std::chrono::duration<double>(now - m_last) / kRefill;
    if (m_tokens > kBurst)
        m_tokens = kBurst;
    m_last = now;
    if (m_tokens < 1.0)
        return false;
    m_tokens -= 1.0;
    return true;
}

} // namespace demoteacher
