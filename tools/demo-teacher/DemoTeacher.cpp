/*
 * Ties the parts of the simulated teacher together: the player runs the script's steps, the
 * watcher reports raised hands and can restart the player, and the chat answerer reacts to what
 * the broker link hears. All the texts they produce go out through send on the script's one
 * publish topic. Camera seats are separate, with one RemoteTeacher for the teacher and one for
 * each other person by name.
 */
#include "demo-teacher/DemoTeacher.h"

#include "demo-teacher/LessonScript.h"
#include "school-sim/ShutdownSignal.h"
#include "demo-teacher/TeacherLog.h"
#include "demo-teacher/TeacherOptions.h"

#include <unistd.h>

namespace demoteacher {

namespace {

// A template because the script and an RtcPerson have the same media fields but are different
// types.
template <typename Holder>
RemoteTeacher::Media mediaOf(const Holder &holder)
{
    RemoteTeacher::Media media;
    media.width = holder.videoWidth;
    media.height = holder.videoHeight;
    media.fps = holder.videoFps;
    media.share = holder.share;
    return media;
}

// Null means that the person has no seat on this platform; the pointer refers into person.seats,
// so it must not outlive that entry.
const RtcSeat *seatOf(const RtcPerson &person, const std::string &platform)
{
    const auto it = person.seats.find(platform);
    return it == person.seats.end() ? nullptr : &it->second;
}

} // namespace

DemoTeacher::DemoTeacher(const TeacherOptions &options, const LessonScript &script, schoolsim::ShutdownSignal &stop,
                         TeacherLog &log)
    : m_script(script)
    , m_stop(stop)
    , m_log(log)
    , m_texts(script.teacherId, script.teacherName, script.teacherRole, script.roomId, script.parentRoomId)
    , m_remote("the teacher", options.rtcControlPath, script.seat(options.platform), mediaOf(script), log)
    , m_pace(options.paceFile)
    , m_player(
          script, m_progress, [this](size_t index, const ScriptStep &step) { play(index, step); },
          [this](size_t index) { return m_pace.allows(index); })
    , m_watcher(
          options.simUrl, options.simToken, script, stop, log, [this] { m_player.restart(); },
          [this](const RaisedHand &hand) { handRaised(hand); })
{
    // Made before the link, whose callback hands every payload it hears to m_chat.
    m_chat = std::make_unique<ChatAnswerer>(script.chatAnswer, m_texts, log,
                                            [this](const std::string &payload) { return send(payload); });
    MqttLink::Settings settings;
    settings.url = options.brokerUrl;
    settings.user = options.brokerUser;
    settings.password = options.brokerPassword;
    // An MQTT broker drops the older connection when a client id is used twice, so the process id
    // keeps two running teachers apart.
    settings.clientId = "demo-teacher-" + std::to_string(::getpid());
    settings.listenTopic = script.listenTopic;
    m_link = std::make_unique<MqttLink>(settings, log, [this](const std::string &payload) { m_chat->heard(payload); });
    if (!script.seat(options.platform))
        m_log.write("the script has no seat in the simulated room for " + options.platform
                    + ": the teacher stays off camera");
    for (const RtcPerson &person : script.others)
        m_others[person.name] = std::make_unique<RemoteTeacher>(person.name, options.rtcControlPath,
                                                                seatOf(person, options.platform), mediaOf(person), log);
}

// Runs stop() even if it was called before, so the parts have to bear being stopped twice.
DemoTeacher::~DemoTeacher()
{
    stop();
}

bool DemoTeacher::start()
{
    // The link comes first because the steps need it for publishing; if it fails, nothing else has
    // been started. Readiness is announced last, when the player and the watcher have been
    // started.
    if (!m_link->start(m_stop))
        return false;
    m_log.write("connected to the broker; listening on the room's topic");
    m_remote.start();
    for (auto &other : m_others)
        other.second->start();
    m_player.start();
    m_watcher.start();
    m_progress.ready();
    return true;
}

void DemoTeacher::stop()
{
    // The order matters: the signal comes before the join so that the watcher can notice it and
    // end. The watcher ends before the player because it can restart it, and the link closes last
    // because the others publish through it.
    m_stop.trigger();
    m_watcher.join();
    m_player.stop();
    m_remote.stop();
    for (auto &other : m_others)
        other.second->stop();
    m_link->stop();
}

void DemoTeacher::play(size_t index, const ScriptStep &step)
{
    // Code 0 means that the step has no classroom message.
    if (step.code)
        send(m_texts.classroomMessage(step.code, step.data));
    if (!step.chat.empty())
        send(m_texts.chatLine(step.chat));
    // Leaving comes before joining, so a name in both lists goes out and comes back within one
    // step.
    for (const std::string &name : step.rtcLeave)
        person(name).leave();
    for (const std::string &name : step.rtcJoin)
        person(name).join();
    m_log.write("step " + std::to_string(index) + " " + step.name + " played");
}

// A name not found among the others stands for the teacher, so there is no error for an unknown
// one.
RemoteTeacher &DemoTeacher::person(const std::string &name)
{
    const auto other = m_others.find(name);
    return other == m_others.end() ? m_remote : *other->second;
}

void DemoTeacher::handRaised(const RaisedHand &hand)
{
    if (hand.studentId.empty()) {
        m_log.write("a raised hand without a student id; not answered");
        return;
    }
    Json::Value data(Json::objectValue);
    // The id that came with the hand is preferred; the script's own id fills in when it is empty.
    data["logId"] = hand.linkmicLogId.empty() ? m_script.raisedHandLogId : hand.linkmicLogId;
    data["qvzStudentId"] = hand.studentId;
    data["studentName"] = hand.studentName;
    // Logged only if the link accepted the message.
    if (send(m_texts.classroomMessage(m_script.raisedHandCode, data)))
        m_log.write("a raised hand answered with " + std::to_string(m_script.raisedHandCode));
}

bool DemoTeacher::send(const std::string &payload)
{
    return m_link->publish(m_script.publishTopic, payload);
}

} // namespace demoteacher
