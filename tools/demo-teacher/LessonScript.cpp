#include "demo-teacher/LessonScript.h"

#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace demoteacher {

namespace {

constexpr size_t kMaxName = 64;
constexpr size_t kMaxStepName = 40;
constexpr size_t kMaxText = 500;
constexpr size_t kMaxTopic = 200;

// A reason for the member at `where`.
struct Fault
{
    std::string text;
};

bool isWordChar(char c, bool dot)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || (dot && c == '.');
}

// A name that goes into a command line or an output line: letters, digits,
// "_", "-" (and "." when allowed), 1 to `max` characters.
bool isWord(const std::string &text, size_t max, bool dot)
{
    if (text.empty() || text.size() > max)
        return false;
    for (char c : text)
        if (!isWordChar(c, dot))
            return false;
    return true;
}

// A topic name without wildcards or control characters.
bool isTopic(const std::string &text)
{
    if (text.empty() || text.size() > kMaxTopic)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '+' || c == '#')
            return false;
    return true;
}

// A request path as the school server records it: "/", then no query,
// fragment, space or control character.
bool isPath(const std::string &text)
{
    if (text.size() < 2 || text.size() > kMaxTopic || text[0] != '/')
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#')
            return false;
    return true;
}

class Reader
{
public:
    explicit Reader(std::string where)
        : m_where(std::move(where))
    {
    }

    std::string fault(const std::string &member, const std::string &what) const
    {
        return m_where + (member.empty() ? "" : "." + member) + " " + what;
    }

    // The member when present; null otherwise. A present member of the
    // wrong type is a fault.
    const Json::Value *member(const Json::Value &object, const char *key) const
    {
        const Json::Value *found = object.find(key, key + std::char_traits<char>::length(key));
        return found && !found->isNull() ? found : nullptr;
    }

    bool text(const Json::Value &object, const char *key, std::string &out, size_t max, std::string *error) const
    {
        const Json::Value *value = member(object, key);
        if (!value)
            return true;
        if (!value->isString() || value->asString().size() > max) {
            *error = fault(key, "must be a text of at most " + std::to_string(max) + " bytes");
            return false;
        }
        out = value->asString();
        return true;
    }

    bool number(const Json::Value &object, const char *key, int64_t &out, int64_t min, int64_t max,
                std::string *error) const
    {
        const Json::Value *value = member(object, key);
        if (!value)
            return true;
        if (!value->isIntegral() || !value->isInt64() || value->asInt64() < min || value->asInt64() > max) {
            *error = fault(key, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return false;
        }
        out = value->asInt64();
        return true;
    }

    bool object(const Json::Value &parent, const char *key, const Json::Value *&out, std::string *error) const
    {
        out = member(parent, key);
        if (out && !out->isObject()) {
            *error = fault(key, "must be an object");
            return false;
        }
        return true;
    }

private:
    std::string m_where;
};

template <typename Int>
bool readInt(const Reader &reader, const Json::Value &object, const char *key, Int &out, int64_t min, int64_t max,
             std::string *error)
{
    int64_t value = out;
    if (!reader.number(object, key, value, min, max, error))
        return false;
    out = static_cast<Int>(value);
    return true;
}

bool readSeat(const std::string &platform, const Json::Value &value, RtcSeat &seat, std::string *error)
{
    const Reader reader("rtc." + platform);
    if (!value.isObject()) {
        *error = reader.fault("", "must be an object with app, room and user");
        return false;
    }
    const char *keys[] = {"app", "room", "user"};
    std::string *fields[] = {&seat.app, &seat.room, &seat.user};
    for (int i = 0; i < 3; ++i) {
        if (!reader.text(value, keys[i], *fields[i], kMaxName, error))
            return false;
        if (!isWord(*fields[i], kMaxName, true)) {
            *error = reader.fault(keys[i], "must be 1 to 64 letters, digits, \"_\", \"-\" or \".\"");
            return false;
        }
    }
    return true;
}

bool readStep(size_t index, const Json::Value &value, int64_t previousAt, ScriptStep &step, std::string *error)
{
    const Reader reader("steps[" + std::to_string(index) + "]");
    if (!value.isObject()) {
        *error = reader.fault("", "must be an object");
        return false;
    }
    if (!reader.member(value, "at")) {
        *error = reader.fault("at", "is required");
        return false;
    }
    if (!reader.number(value, "at", step.atMs, 0, LessonScript::kMaxAtMs, error))
        return false;
    if (step.atMs < previousAt) {
        *error = reader.fault("at", "comes before the step above it");
        return false;
    }
    if (!reader.text(value, "name", step.name, kMaxStepName, error))
        return false;
    if (!isWord(step.name, kMaxStepName, false)) {
        *error = reader.fault("name", "must be 1 to 40 letters, digits, \"_\" or \"-\"");
        return false;
    }
    if (!readInt(reader, value, "code", step.code, 1000000, 1099999, error))
        return false;
    if (const Json::Value *data = reader.member(value, "data")) {
        if (!step.code) {
            *error = reader.fault("data", "needs a code");
            return false;
        }
        step.data = *data;
    }
    if (!reader.text(value, "chat", step.chat, kMaxText, error))
        return false;
    std::string rtc;
    if (!reader.text(value, "rtc", rtc, 16, error))
        return false;
    if (rtc == "join")
        step.rtc = ScriptStep::Rtc::Join;
    else if (rtc == "leave")
        step.rtc = ScriptStep::Rtc::Leave;
    else if (!rtc.empty()) {
        *error = reader.fault("rtc", "must be \"join\" or \"leave\"");
        return false;
    }
    if (!step.code && step.chat.empty() && step.rtc == ScriptStep::Rtc::None) {
        *error = reader.fault("", "does nothing: give it a code, a chat line or an rtc action");
        return false;
    }
    return true;
}

} // namespace

bool LessonScript::load(const std::string &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the script " + path;
        return false;
    }
    std::string text;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes) {
            *error = "the script " + path + " is larger than 1 MiB";
            return false;
        }
    }
    if (!parse(text, error)) {
        *error = "the script " + path + ": " + *error;
        return false;
    }
    return true;
}

bool LessonScript::parse(const std::string &text, std::string *error)
{
    if (text.size() > kMaxBytes) {
        *error = "larger than 1 MiB";
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> jsonReader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    if (!jsonReader->parse(text.data(), text.data() + text.size(), &root, &parseError)) {
        *error = "not valid JSON: " + parseError.substr(0, 200);
        return false;
    }
    if (!root.isObject()) {
        *error = "the script must be a JSON object";
        return false;
    }
    const Reader top("script");

    const Json::Value *lesson = nullptr;
    if (!top.object(root, "lesson", lesson, error))
        return false;
    if (!lesson) {
        *error = "lesson is required (topics and room)";
        return false;
    }
    const Reader lessonReader("lesson");
    const Json::Value *teacher = nullptr;
    if (!lessonReader.object(*lesson, "teacher", teacher, error))
        return false;
    if (teacher) {
        const Reader teacherReader("lesson.teacher");
        if (!teacherReader.text(*teacher, "id", teacherId, kMaxName, error)
            || !teacherReader.text(*teacher, "name", teacherName, kMaxName, error)
            || !readInt(teacherReader, *teacher, "role", teacherRole, 0, 99, error))
            return false;
        if (!isWord(teacherId, kMaxName, true)) {
            *error = "lesson.teacher.id must be 1 to 64 letters, digits, \"_\", \"-\" or \".\"";
            return false;
        }
    }
    if (!readInt(lessonReader, *lesson, "roomId", roomId, 0, INT32_MAX, error)
        || !readInt(lessonReader, *lesson, "parentRoomId", parentRoomId, 0, INT32_MAX, error)
        || !lessonReader.text(*lesson, "courseId", courseId, kMaxName, error))
        return false;
    if (!courseId.empty() && !isWord(courseId, kMaxName, false)) {
        *error = "lesson.courseId must be 1 to 64 letters, digits, \"_\" or \"-\"";
        return false;
    }
    const Json::Value *topics = nullptr;
    if (!lessonReader.object(*lesson, "topics", topics, error))
        return false;
    if (topics) {
        const Reader topicReader("lesson.topics");
        if (!topicReader.text(*topics, "publish", publishTopic, kMaxTopic, error)
            || !topicReader.text(*topics, "listen", listenTopic, kMaxTopic, error))
            return false;
    }
    if (!isTopic(publishTopic) || !isTopic(listenTopic)) {
        *error = "lesson.topics.publish and lesson.topics.listen must be topic names without wildcards";
        return false;
    }
    const Json::Value *paths = nullptr;
    if (!lessonReader.object(*lesson, "paths", paths, error))
        return false;
    if (paths) {
        const Reader pathReader("lesson.paths");
        if (!pathReader.text(*paths, "params", paramsPath, kMaxTopic, error)
            || !pathReader.text(*paths, "enter", enterPath, kMaxTopic, error))
            return false;
        if (const Json::Value *hands = pathReader.member(*paths, "raisedHand")) {
            if (!hands->isArray() || hands->size() > 8) {
                *error = "lesson.paths.raisedHand must be an array of at most 8 paths";
                return false;
            }
            raisedHandPaths.clear();
            for (const Json::Value &hand : *hands) {
                if (!hand.isString() || !isPath(hand.asString())) {
                    *error = "lesson.paths.raisedHand holds something that is not a request path";
                    return false;
                }
                raisedHandPaths.push_back(hand.asString());
            }
        }
    }
    if (!isPath(paramsPath) || !isPath(enterPath)) {
        *error = "lesson.paths.params and lesson.paths.enter must be request paths";
        return false;
    }

    const Json::Value *chat = nullptr;
    if (!top.object(root, "chat", chat, error))
        return false;
    if (chat && !Reader("chat").text(*chat, "answer", chatAnswer, kMaxText, error))
        return false;

    const Json::Value *hand = nullptr;
    if (!top.object(root, "raisedHand", hand, error))
        return false;
    if (hand) {
        const Reader handReader("raisedHand");
        if (!readInt(handReader, *hand, "code", raisedHandCode, 1000000, 1099999, error)
            || !handReader.text(*hand, "logId", raisedHandLogId, kMaxName, error))
            return false;
    }

    const Json::Value *rtc = nullptr;
    if (!top.object(root, "rtc", rtc, error))
        return false;
    if (rtc) {
        const Reader rtcReader("rtc");
        const Json::Value *video = nullptr;
        if (!rtcReader.object(*rtc, "video", video, error))
            return false;
        if (video) {
            const Reader videoReader("rtc.video");
            if (!readInt(videoReader, *video, "width", videoWidth, 64, 3840, error)
                || !readInt(videoReader, *video, "height", videoHeight, 2, 2160, error)
                || !readInt(videoReader, *video, "fps", videoFps, 1, 60, error))
                return false;
        }
        if (const Json::Value *on = rtcReader.member(*rtc, "share")) {
            if (!on->isBool()) {
                *error = "rtc.share must be true or false";
                return false;
            }
            share = on->asBool();
        }
        const Json::Value *platforms = nullptr;
        if (!rtcReader.object(*rtc, "platforms", platforms, error))
            return false;
        if (platforms) {
            if (platforms->size() > 16) {
                *error = "rtc.platforms has more than 16 platforms";
                return false;
            }
            for (const std::string &platform : platforms->getMemberNames()) {
                if (!isWord(platform, 32, false)) {
                    *error = "rtc.platforms has a platform name that is not a plain word";
                    return false;
                }
                RtcSeat seat;
                if (!readSeat(platform, (*platforms)[platform], seat, error))
                    return false;
                seats[platform] = seat;
            }
        }
    }

    const Json::Value *list = top.member(root, "steps");
    if (!list || !list->isArray() || list->empty() || list->size() > kMaxSteps) {
        *error = "steps must be an array of 1 to " + std::to_string(kMaxSteps) + " steps";
        return false;
    }
    steps.clear();
    int64_t previousAt = 0;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        ScriptStep step;
        if (!readStep(i, (*list)[i], previousAt, step, error))
            return false;
        previousAt = step.atMs;
        steps.push_back(std::move(step));
    }
    return true;
}

const RtcSeat *LessonScript::seat(const std::string &platform) const
{
    const auto it = seats.find(platform);
    return it == seats.end() ? nullptr : &it->second;
}

} // namespace demoteacher
