/*
 * Turns JSON text into the settings and timed steps of a LessonScript, stopping at the first
 * broken rule with a message that names its place. load reads the file and hands its text to
 * parse, which goes through the lesson, chat, raised hand, camera and step sections in turn. The
 * camera section has to come before the steps, because a step may name only the teacher or people
 * already read from it. Absent optional members keep the values the object already holds, while
 * required ones are caught by a check after reading.
 */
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
    // The bytes are taken as unsigned so that UTF-8 text passes: as signed chars, bytes from 0x80
    // up would be negative and fall under the control character test.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '+' || c == '#')
            return false;
    return true;
}

// A request path as the school server records it: "/", then no query,
// fragment, space or control character.
bool isPath(const std::string &text)
{
    // Two characters are the least, so "/" alone is refused. Unlike a topic, a path may not hold a
    // space, hence "<= 0x20" below.
    if (text.size() < 2 || text.size() > kMaxTopic || text[0] != '/')
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f || c == '?' || c == '#')
            return false;
    return true;
}

// Reads optional members of one JSON object and words the faults with the object's place in the
// script. text, number and object return true for an absent member and leave a text or number as
// it was, which is how defaults survive; a caller that needs the member must check for it
// separately.
class Reader
{
public:
    explicit Reader(std::string where)
        : m_where(std::move(where))
    {
    }

    // The reader of a member object.
    Reader inside(const std::string &member) const { return Reader(m_where + "." + member); }

    // With `where` "steps[2]", the member "at" gives "steps[2].at is required"; an empty member
    // puts the blame on the object itself, as in "steps[2] must be an object".
    std::string fault(const std::string &member, const std::string &what) const
    {
        return m_where + (member.empty() ? "" : "." + member) + " " + what;
    }

    // The member when present; null otherwise. A present member of the
    // wrong type is a fault.
    const Json::Value *member(const Json::Value &object, const char *key) const
    {
        // find works on an object or null value only, so callers check the type of `object` first.
        // A member written as null counts as absent and so keeps its default.
        const Json::Value *found = object.find(key, key + std::char_traits<char>::length(key));
        return found && !found->isNull() ? found : nullptr;
    }

    bool text(const Json::Value &object, const char *key, std::string &out, size_t max, std::string *error) const
    {
        const Json::Value *value = member(object, key);
        if (!value)
            return true;
        // The limit counts bytes, not characters: a 64-byte name has room for 21 Chinese
        // characters of three UTF-8 bytes each.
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
        // The type tests come before asInt64, which throws for a value it cannot convert. A number
        // written as 15.0 is whole and passes; 15.5 does not.
        if (!value->isIntegral() || !value->isInt64() || value->asInt64() < min || value->asInt64() > max) {
            *error = fault(key, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return false;
        }
        out = value->asInt64();
        return true;
    }

    bool object(const Json::Value &parent, const char *key, const Json::Value *&out, std::string *error) const
    {
        // Success with `out` null means the member is absent, so callers test the pointer before
        // using it.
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

// Lets number, which works in 64 bits, fill narrower fields. The value starts as the field's own,
// so an absent member writes the same number back. The limits passed in must fit Int, since the
// cast does not check.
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

bool readSeat(const std::string &where, const Json::Value &value, RtcSeat &seat, std::string *error)
{
    const Reader reader(where);
    if (!value.isObject()) {
        *error = reader.fault("", "must be an object with app, room and user");
        return false;
    }
    const char *keys[] = {"app", "room", "user"};
    std::string *fields[] = {&seat.app, &seat.room, &seat.user};
    for (int i = 0; i < 3; ++i) {
        if (!reader.text(value, keys[i], *fields[i], kMaxName, error))
            return false;
        // All three members are required through this test: text accepts an absent one and leaves
        // the field empty, and isWord refuses an empty text.
        if (!isWord(*fields[i], kMaxName, true)) {
            *error = reader.fault(keys[i], "must be 1 to 64 letters, digits, \"_\", \"-\" or \".\"");
            return false;
        }
    }
    return true;
}

// The seats of one person per platform: `where` names the object that
// holds "platforms" ("rtc" for the teacher, whose faults read
// "rtc.<platform>...").
bool readPlatforms(const std::string &where, const std::string &seatPrefix, const Json::Value &holder,
                   std::map<std::string, RtcSeat> &seats, std::string *error)
{
    const Reader reader(where);
    const Json::Value *platforms = nullptr;
    if (!reader.object(holder, "platforms", platforms, error))
        return false;
    if (!platforms)
        return true;
    // The count is tested before the loop, so an oversized object is refused without reading any
    // of its seats.
    if (platforms->size() > 16) {
        *error = reader.fault("platforms", "has more than 16 platforms");
        return false;
    }
    for (const std::string &platform : platforms->getMemberNames()) {
        if (!isWord(platform, 32, false)) {
            *error = reader.fault("platforms", "has a platform name that is not a plain word");
            return false;
        }
        RtcSeat seat;
        // The seat's place differs by holder: "rtc." and a platform "x" give "rtc.x", while the
        // first of the others gives "rtc.others[0].platforms.x".
        if (!readSeat(seatPrefix + platform, (*platforms)[platform], seat, error))
            return false;
        seats[platform] = seat;
    }
    return true;
}

// A camera's "video" (width, height, rate) and "share" of `holder`.
bool readMedia(const std::string &where, const Json::Value &holder, uint32_t &width, uint32_t &height, int &fps,
               bool &share, std::string *error)
{
    const Reader reader(where);
    const Json::Value *video = nullptr;
    if (!reader.object(holder, "video", video, error))
        return false;
    if (video) {
        const Reader videoReader(where + ".video");
        // Each of the three is optional by itself: a person with only "width": 1280 keeps the
        // height of 360 and the rate of 15 from RtcPerson.
        if (!readInt(videoReader, *video, "width", width, 64, 3840, error)
            || !readInt(videoReader, *video, "height", height, 2, 2160, error)
            || !readInt(videoReader, *video, "fps", fps, 1, 60, error))
            return false;
    }
    if (const Json::Value *on = reader.member(holder, "share")) {
        if (!on->isBool()) {
            *error = reader.fault("share", "must be true or false");
            return false;
        }
        share = on->asBool();
    }
    return true;
}

// Fills the list that the steps' names are checked against, so it must succeed before any step is
// read. The list is replaced as a whole, in the script's order.
bool readPeople(const Json::Value &rtc, std::vector<RtcPerson> &people, std::string *error)
{
    people.clear();
    const Json::Value *list = Reader("rtc").member(rtc, "others");
    if (!list)
        return true;
    if (!list->isArray() || list->size() > LessonScript::kMaxPeople) {
        *error = "rtc.others must be an array of at most " + std::to_string(LessonScript::kMaxPeople) + " people";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const std::string where = "rtc.others[" + std::to_string(i) + "]";
        const Reader reader(where);
        const Json::Value &value = (*list)[i];
        if (!value.isObject()) {
            *error = reader.fault("", "must be an object");
            return false;
        }
        RtcPerson person;
        if (!reader.text(value, "name", person.name, kMaxStepName, error))
            return false;
        // "teacher" is reserved: steps use that word for the teacher, and another person of that
        // name could not be told apart. A missing name is empty and fails here too.
        if (!isWord(person.name, kMaxStepName, false) || person.name == "teacher") {
            *error = reader.fault("name", "must be 1 to 40 letters, digits, \"_\" or \"-\", not \"teacher\"");
            return false;
        }
        // Names must be unique because steps refer to people by name alone. Comparing with
        // everyone read so far is cheap with at most 16 people.
        for (const RtcPerson &other : people)
            if (other.name == person.name) {
                *error = reader.fault("name", "is given twice");
                return false;
            }
        if (!readMedia(where, value, person.videoWidth, person.videoHeight, person.videoFps, person.share, error)
            || !readPlatforms(where, where + ".platforms.", value, person.seats, error))
            return false;
        people.push_back(std::move(person));
    }
    return true;
}

// The names of a step's "rtc" list: the teacher or one of the others.
bool readNames(const Reader &reader, const char *key, const Json::Value &value, const std::vector<RtcPerson> &people,
               std::vector<std::string> &names, std::string *error)
{
    const Json::Value *list = reader.member(value, key);
    if (!list)
        return true;
    // The one on top of kMaxPeople leaves room for the teacher, so a single list can name all 16
    // others and the teacher. An empty array is refused, as it would ask for nothing.
    if (!list->isArray() || list->empty() || list->size() > LessonScript::kMaxPeople + 1) {
        *error = reader.fault(key,
                              "must be an array of 1 to " + std::to_string(LessonScript::kMaxPeople + 1) + " names");
        return false;
    }
    for (const Json::Value &name : *list) {
        // The type is tested before asString throughout, so an entry such as 5 is reported as
        // unknown and not turned into the text "5".
        bool known = name.isString() && name.asString() == "teacher";
        for (const RtcPerson &person : people)
            known = known || (name.isString() && name.asString() == person.name);
        if (!known) {
            *error = reader.fault(key, "names someone who is neither the teacher nor in rtc.others");
            return false;
        }
        names.push_back(name.asString());
    }
    return true;
}

// A step's "rtc": "join" or "leave" for the teacher, or an object whose
// "leave" and "join" name who leaves and who joins.
bool readRtc(const Reader &reader, const Json::Value &value, const std::vector<RtcPerson> &people, ScriptStep &step,
             std::string *error)
{
    const Json::Value *rtc = reader.member(value, "rtc");
    if (!rtc)
        return true;
    // The plain word is short for the object form: "join" has the same result as {"join":
    // ["teacher"]}.
    if (rtc->isString() && rtc->asString() == "join") {
        step.rtcJoin.push_back("teacher");
        return true;
    }
    if (rtc->isString() && rtc->asString() == "leave") {
        step.rtcLeave.push_back("teacher");
        return true;
    }
    // An object with neither member is refused here, so a misspelled key alone does not pass as a
    // step without effect.
    if (!rtc->isObject() || (!reader.member(*rtc, "join") && !reader.member(*rtc, "leave"))) {
        *error = reader.fault("rtc", "must be \"join\", \"leave\" or an object with join and/or leave");
        return false;
    }
    // The nested reader makes the faults read like "steps[3].rtc.join names someone who is neither
    // the teacher nor in rtc.others".
    const Reader rtcReader = reader.inside("rtc");
    return readNames(rtcReader, "leave", *rtc, people, step.rtcLeave, error)
           && readNames(rtcReader, "join", *rtc, people, step.rtcJoin, error);
}

// Fills a fresh step from one array element. `previousAt` is the time of the step before it, or 0
// for the first, and `people` must be the complete list of others.
bool readStep(size_t index, const Json::Value &value, int64_t previousAt, const std::vector<RtcPerson> &people,
              ScriptStep &step, std::string *error)
{
    const Reader reader("steps[" + std::to_string(index) + "]");
    if (!value.isObject()) {
        *error = reader.fault("", "must be an object");
        return false;
    }
    // The presence is tested separately because number accepts an absent member, which would
    // silently place the step at 0.
    if (!reader.member(value, "at")) {
        *error = reader.fault("at", "is required");
        return false;
    }
    if (!reader.number(value, "at", step.atMs, 0, LessonScript::kMaxAtMs, error))
        return false;
    // Equal times are allowed, so several steps can share a moment and keep their order in the
    // script. Times of 0, 5000, 5000 and 4000 fail at steps[3].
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
    // The range leaves out 0, so a code of 0 can only mean that the member was absent. The tests
    // below rely on that.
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
    if (!readRtc(reader, value, people, step, error))
        return false;
    // Runs last, once every kind of action has been read. Data needs no mention, since it cannot
    // be there without a code.
    if (!step.code && step.chat.empty() && step.rtcJoin.empty() && step.rtcLeave.empty()) {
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
    // The last block is usually short: read then fails but gcount still tells how much came. A
    // file of 10000 bytes gives 8192, then 1808, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Testing inside the loop stops a huge file at most one buffer past the limit, before it
        // fills the memory.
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

// Writes straight into the members as it goes, so after a false return some of them may already
// hold new values; use the script only after true.
bool LessonScript::parse(const std::string &text, std::string *error)
{
    if (text.size() > kMaxBytes) {
        *error = "larger than 1 MiB";
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strictMode, which writes a stackLimit of its own and would otherwise replace this
    // one.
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
        // Tested only when the teacher object is given; the default id already fits. An id given
        // as an empty text is refused.
        if (!isWord(teacherId, kMaxName, true)) {
            *error = "lesson.teacher.id must be 1 to 64 letters, digits, \"_\", \"-\" or \".\"";
            return false;
        }
    }
    if (!readInt(lessonReader, *lesson, "roomId", roomId, 0, INT32_MAX, error)
        || !readInt(lessonReader, *lesson, "parentRoomId", parentRoomId, 0, INT32_MAX, error)
        || !lessonReader.text(*lesson, "courseId", courseId, kMaxName, error))
        return false;
    // Empty is a meaning of its own here, that every entry starts the script, so only a given
    // course id has to be a word.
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
    // Stands outside the block above on purpose: the topics have no default, so a script without
    // them still holds empty texts and is refused here.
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
            // A given list replaces the default paths and does not add to them; an empty array
            // leaves no raised hand path at all.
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
    // Checks the values in effect, whether given or default, so an empty path in the script is
    // caught as well.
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

    // Read before the steps because readStep checks names against `others`. Without this section
    // there are no others from the script, and steps can name only the teacher.
    const Json::Value *rtc = nullptr;
    if (!top.object(root, "rtc", rtc, error))
        return false;
    if (rtc) {
        if (!readMedia("rtc", *rtc, videoWidth, videoHeight, videoFps, share, error)
            || !readPlatforms("rtc", "rtc.", *rtc, seats, error) || !readPeople(*rtc, others, error))
            return false;
    }

    const Json::Value *list = top.member(root, "steps");
    if (!list || !list->isArray() || list->empty() || list->size() > kMaxSteps) {
        *error = "steps must be an array of 1 to " + std::to_string(kMaxSteps) + " steps";
        return false;
    }
    // Clearing first keeps the steps of an earlier parse out. From here on they are added in the
    // order of the array, which the time check in readStep keeps sorted by time.
    steps.clear();
    int64_t previousAt = 0;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        ScriptStep step;
        if (!readStep(i, (*list)[i], previousAt, others, step, error))
            return false;
        previousAt = step.atMs;
        steps.push_back(std::move(step));
    }
    return true;
}

// The pointer leads into the map, so it holds only as long as the script lives and its seats are
// not changed.
const RtcSeat *LessonScript::seat(const std::string &platform) const
{
    const auto it = seats.find(platform);
    return it == seats.end() ? nullptr : &it->second;
}

} // namespace demoteacher
