#pragma once

#include "demo-teacher/ChatAnswerer.h"
#include "demo-teacher/MqttLink.h"
#include "demo-teacher/PaceFile.h"
#include "demo-teacher/ProgressOut.h"
#include "demo-teacher/RemoteTeacher.h"
#include "demo-teacher/ScriptPlayer.h"
#include "demo-teacher/SignalText.h"
#include "demo-teacher/SimWatcher.h"

#include <map>
#include <memory>
#include <string>

namespace schoolsim {
class ShutdownSignal;
}

namespace demoteacher {

class LessonScript;
class TeacherLog;
class TeacherOptions;
struct RaisedHand;

// The teacher side of the demo lesson: plays the script's steps on the
// room's topic, answers chat lines, puts a student who raised a hand on
// the link-mic, and steers the teacher and the script's others on camera in
// the simulated rooms.
// Owns every part and its thread; stop() ends them all.
class DemoTeacher
{
public:
    DemoTeacher(const TeacherOptions &options, const LessonScript &script, schoolsim::ShutdownSignal &stop,
                TeacherLog &log);
    ~DemoTeacher();
    DemoTeacher(const DemoTeacher &) = delete;
    DemoTeacher &operator=(const DemoTeacher &) = delete;

    // Connects to the broker (trying again until it works or the stop flag
    // is set), then starts the parts and prints the ready line. False when
    // stopped before.
    bool start();
    // Sets the stop flag, then ends every thread and the broker connection.
    void stop();

private:
    void play(size_t index, const ScriptStep &step);
    // The teacher or the other of that name on camera.
    RemoteTeacher &person(const std::string &name);
    void handRaised(const RaisedHand &hand);
    bool send(const std::string &payload);

    const LessonScript &m_script;
    schoolsim::ShutdownSignal &m_stop;
    TeacherLog &m_log;
    ProgressOut m_progress;
    SignalText m_texts;
    std::unique_ptr<ChatAnswerer> m_chat;
    std::unique_ptr<MqttLink> m_link;
    RemoteTeacher m_remote;
    // The script's others on camera, by name.
    std::map<std::string, std::unique_ptr<RemoteTeacher>> m_others;
    PaceFile m_pace;
    ScriptPlayer m_player;
    SimWatcher m_watcher;
};

} // namespace demoteacher
