#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace demoteacher {

// A chat line heard from a member of the room: who sent it. Its text is
// not kept (only its length), since it is what a user typed.
struct HeardChat
{
    std::string userId;
    std::string userName;
    int role = 0;
    size_t textLength = 0;
};

// The signalling texts of the room as the client's SDK reads them: the
// decimal message type, "|", and a compact JSON envelope
//   {"body":"<payload>","code":"<unique>","target":{..},"user":{"id","name","role"}}
// where a classroom message's payload is {"code":<code>,"data":<data>} and a
// chat line's is {"text":<text>}.
class SignalText
{
public:
    static constexpr int kChatType = 2020201;
    // Heard texts longer than this are not read.
    static constexpr size_t kMaxHeardBytes = 64 * 1024;

    SignalText(std::string teacherId, std::string teacherName, int teacherRole, int roomId, int parentRoomId);

    std::string classroomMessage(int code, const Json::Value &data);
    std::string chatLine(const std::string &text);

    // Reads a heard text; true for a chat line from someone other than the
    // teacher, with its sender in `out`.
    bool readChat(const std::string &text, HeardChat *out) const;

private:
    std::string envelope(int type, const std::string &body);
    // Unique per message, also across runs: the teacher's id, "_", and a
    // strictly increasing time in milliseconds.
    std::string nextCode();

    std::string m_teacherId;
    std::string m_teacherName;
    int m_teacherRole;
    int m_roomId;
    int m_parentRoomId;
    std::atomic<int64_t> m_lastMillis{0};
};

} // namespace demoteacher
