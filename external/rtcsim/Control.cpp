/*
 * Passes plain function calls and text commands on to the one World instance; only the socket idle
 * limit goes to ControlServer instead. The functions keep no state here and hand their arguments
 * on as given. command() is the text front end: it parses one line word by word, checks names and
 * numbers, then calls the same functions that C++ callers use. Its answer starts with "ok" or
 * "error", which the socket server sends back to its client and the scenario runner drops.
 */
#include "rtcsim/RtcSimControl.h"

#include "rtcsim/ControlServer.h"
#include "rtcsim/World.h"

#include <sstream>

namespace rtcsim::control {

namespace {
// The longest app, room or user name a command takes.
constexpr std::size_t kMaxName = 64;
} // namespace

void reset()
{
    World::instance().reset();
}

bool join(const std::string &app, const std::string &room, const std::string &user, bool anchor)
{
    return World::instance().scriptJoin(app, room, user, anchor);
}

void publish(const std::string &app, const std::string &room, const std::string &user, bool video, bool audio,
             uint32_t width, uint32_t height, int fps)
{
    World::instance().scriptPublish(app, room, user, video, audio, width, height, fps);
}

void mute(const std::string &app, const std::string &room, const std::string &user, bool video, bool muted)
{
    World::instance().scriptMute(app, room, user, video, muted);
}

void share(const std::string &app, const std::string &room, const std::string &user, bool on, uint32_t width,
           uint32_t height, int fps)
{
    World::instance().scriptShare(app, room, user, on, width, height, fps);
}

void leave(const std::string &app, const std::string &room, const std::string &user)
{
    World::instance().scriptLeave(app, room, user);
}

bool setEnterResult(const std::string &user, int result)
{
    return World::instance().setEnterResult(user, result);
}

void holdEnterAnswers(bool hold)
{
    World::instance().holdEnterAnswers(hold);
}

void dropEnterAnswers()
{
    World::instance().dropEnterAnswers();
}

void inject(const std::string &user, const Event &event)
{
    World::instance().inject(user, event);
}

std::vector<std::string> publishingRooms(const std::string &user)
{
    return World::instance().publishingRooms(user);
}

std::vector<std::string> memberRooms(const std::string &user)
{
    return World::instance().memberRooms(user);
}

std::vector<std::string> journal()
{
    return World::instance().journalLines(std::string());
}

void clearJournal()
{
    World::instance().clearJournal();
}

void writeJournal(const std::string &line)
{
    World::instance().journal(line);
}

std::vector<std::string> journalLines(const std::string &part)
{
    return World::instance().journalLines(part);
}

std::vector<std::chrono::steady_clock::time_point> journalTimes(const std::string &part)
{
    return World::instance().journalTimes(part);
}

bool waitJournal(const std::string &part, size_t count, int timeoutMs)
{
    return World::instance().waitJournal(part, count, timeoutMs);
}

Counters counters()
{
    return World::instance().counters();
}

void setOverwriteFrames(bool on)
{
    World::instance().setOverwrite(on);
}

std::vector<ScreenSource> screenSources()
{
    return World::instance().screenSources();
}

void setScreenSources(const std::vector<ScreenSource> &sources)
{
    World::instance().setScreenSources(sources);
}

std::vector<Device> devices(int kind)
{
    return World::instance().devices(kind);
}

void plugDevice(int kind, const Device &device)
{
    World::instance().plugDevice(kind, device);
}

void unplugDevice(int kind, const std::string &id)
{
    World::instance().unplugDevice(kind, id);
}

std::string currentDevice(int kind)
{
    return World::instance().currentDevice(kind);
}

bool setCurrentDevice(int kind, const std::string &id)
{
    return World::instance().setCurrentDevice(kind, id);
}

int deviceVolume(int kind)
{
    return World::instance().deviceVolume(kind);
}

void setDeviceVolume(int kind, int volume)
{
    World::instance().setDeviceVolume(kind, volume);
}

// Sets a process-wide limit, so it works whether or not a socket was started; zero or less brings
// back the default.
void setSocketClientIdleMs(int ms)
{
    ControlServer::setClientIdleMs(ms);
}

// Words are split by stream extraction, so several blanks count as one and words after the last
// expected one are ignored. Names and numbers are checked before the World is called, so a line
// refused for its form changes nothing.
std::string command(const std::string &line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // Blank lines and lines starting with # succeed without effect, so a scenario file can hold
    // both.
    if (verb.empty() || verb[0] == '#')
        return "ok";
    if (verb == "reset") {
        reset();
        return "ok";
    }
    if (verb == "enter-result") {
        std::string user;
        int result = 0;
        // A missing or non-numeric result fails here, as in "enter-result bob x"; negative numbers
        // are accepted.
        if (!(in >> user >> result))
            return "error usage: enter-result USER N";
        if (user.size() > kMaxName)
            return "error name too long";
        return setEnterResult(user, result) ? "ok" : "error too many enter results";
    }
    if (verb == "publishing") {
        std::string user;
        if (!(in >> user))
            return "error usage: publishing USER";
        if (user.size() > kMaxName)
            return "error name too long";
        // The rooms follow on the same line, as in "ok r1 r2"; a user who publishes nowhere gets a
        // bare "ok".
        std::string answer = "ok";
        for (const std::string &room : publishingRooms(user))
            answer += " " + room;
        return answer;
    }
    // The verbs below share these three leading words. An unknown verb with fewer than three words
    // therefore gets the usage answer, not "unknown command".
    std::string app, room, user;
    if (!(in >> app >> room >> user))
        return "error usage: " + verb + " APP ROOM USER ...";
    if (app.size() > kMaxName || room.size() > kMaxName || user.size() > kMaxName)
        return "error name too long";
    if (verb == "join") {
        std::string role;
        in >> role;
        // Only the exact word "audience" joins without the anchor role; a missing or misspelt role
        // joins as anchor.
        if (!join(app, room, user, role != "audience"))
            return "error room full";
    } else if (verb == "publish") {
        uint32_t w = 640, h = 360;
        int fps = 15;
        // The size is all or nothing. At the end of the line the extraction leaves w alone and
        // 640x360 at 15 stands; a non-numeric word sets w to 0, which the range test then refuses.
        if (in >> w) {
            if (!(in >> h >> fps))
                return "error usage: publish APP ROOM USER [W H FPS]";
        }
        // A width of -1 wraps to 4294967295 when read as unsigned, so the upper bound catches
        // negative sizes.
        if (w < 64 || h < 2 || w > 3840 || h > 2160 || fps < 1 || fps > 60)
            return "error size or rate out of range";
        // The text form publishes video and audio together; only direct callers of publish() can
        // choose one.
        publish(app, room, user, true, true, w, h, fps);
    } else if (verb == "mute") {
        std::string what;
        int on = 0;
        if (!(in >> what >> on) || (what != "video" && what != "audio"))
            return "error usage: mute APP ROOM USER video|audio 0|1";
        mute(app, room, user, what == "video", on != 0);
    } else if (verb == "share") {
        int on = 0;
        if (!(in >> on))
            return "error usage: share APP ROOM USER 0|1";
        // Size and rate are left to the default arguments of share().
        share(app, room, user, on != 0);
    } else if (verb == "leave") {
        leave(app, room, user);
    } else {
        return "error unknown command " + verb;
    }
    // For the calls that return nothing, "ok" means the line was well formed, not that the World
    // knew the room or user.
    return "ok";
}

} // namespace rtcsim::control
