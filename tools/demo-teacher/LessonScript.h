#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demoteacher {

// Where the remote teacher sits in the simulated room of one RTC platform:
// the application, room and user that the client's layer of that platform
// enters with the school server's live resources.
struct RtcSeat
{
    std::string app;
    std::string room;
    std::string user;
};

// Someone else on camera in the simulated rooms besides the teacher (an
// assistant in the assistant's room, a classmate in the group's room):
// named for the steps, seated per platform like the teacher, with a camera
// of their own size and, when `share` is set, the screen shared too.
struct RtcPerson
{
    std::string name;
    std::map<std::string, RtcSeat> seats;
    uint32_t videoWidth = 640;
    uint32_t videoHeight = 360;
    int videoFps = 15;
    bool share = false;
};

// One step of the lesson: at `atMs` after the student's entry, a classroom
// message (`code` and `data`), a chat line of the teacher, and/or people
// leaving and joining the simulated rooms: "teacher" or the name of one of
// the others (the leaves are asked for first).
struct ScriptStep
{
    int64_t atMs = 0;
    std::string name;
    int code = 0; // 0: no classroom message
    Json::Value data{Json::objectValue};
    std::string chat;
    std::vector<std::string> rtcLeave;
    std::vector<std::string> rtcJoin;
};

// The lesson script, a JSON file read whole and checked before anything
// runs (size, nesting, types, ranges, names that go into command lines and
// output lines). See tools/demo-teacher/README.md for its members.
class LessonScript
{
public:
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr size_t kMaxSteps = 500;
    static constexpr int64_t kMaxAtMs = 600000;
    static constexpr size_t kMaxPeople = 16;

    // False with a reason naming the member at fault.
    bool load(const std::string &path, std::string *error);
    bool parse(const std::string &text, std::string *error);

    // The seat of a platform; null when the script has none for it.
    const RtcSeat *seat(const std::string &platform) const;

    std::string teacherId = "tav_t_501";
    std::string teacherName = "王老师";
    int teacherRole = 11;
    int roomId = 0;
    int parentRoomId = 0;
    // The course whose lesson this is: only an entry whose parameter
    // request names it ("courseId" of its body) starts the script. Empty:
    // every entry does.
    std::string courseId;
    // The room's topics: the one the student hears (the teacher publishes
    // on it) and the one the student sends on (the teacher listens).
    std::string publishTopic;
    std::string listenTopic;
    // Requests recorded by the school server: the lesson's parameters, the
    // entry report, and the raised hands.
    std::string paramsPath = "/tav/learning/studentWin/user/live/init";
    std::string enterPath = "/tav/learning/studentWin/user/live/studentEnterRoom";
    std::vector<std::string> raisedHandPaths{"/tav/learning/studentWin/user/live/linkmic/lecturerRaiseHand",
                                             "/tav/learning/studentWin/user/live/linkmic/raiseHand"};
    // The teacher's answer to a chat line; "{name}" becomes the sender's name.
    std::string chatAnswer;
    // The message that puts a student who raised a hand on the link-mic.
    int raisedHandCode = 1000019;
    std::string raisedHandLogId;
    std::map<std::string, RtcSeat> seats;
    // The others on camera ("rtc"."others"), in the script's order.
    std::vector<RtcPerson> others;
    uint32_t videoWidth = 1280;
    uint32_t videoHeight = 720;
    int videoFps = 15;
    bool share = true;
    std::vector<ScriptStep> steps;
};

} // namespace demoteacher
