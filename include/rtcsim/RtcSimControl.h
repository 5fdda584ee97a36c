#pragma once

#include "rtcsim/RtcSimExport.h"
#include "rtcsim/RtcSimTypes.h"

#include <chrono>
#include <string>
#include <vector>

// Control of the one simulated world of this process: scripted members,
// injected results and faults, the call journal, counters and waits.
namespace rtcsim::control {

// Everything back to the start: rooms, scripted members, injections,
// journal, counters, sources and devices (endpoints stay, out of any room).
RTCSIM_API void reset();

// Scripted remote members. A scripted member joins as anchor or audience
// (false when the room holds its most members or the world its most rooms);
// publishing streams at the given size and rate.
RTCSIM_API bool join(const std::string &app, const std::string &room, const std::string &user, bool anchor = true);
RTCSIM_API void publish(const std::string &app, const std::string &room, const std::string &user, bool video,
                        bool audio, uint32_t width = 640, uint32_t height = 360, int fps = 15);
RTCSIM_API void mute(const std::string &app, const std::string &room, const std::string &user, bool video, bool muted);
RTCSIM_API void share(const std::string &app, const std::string &room, const std::string &user, bool on,
                      uint32_t width = 1280, uint32_t height = 720, int fps = 10);
RTCSIM_API void leave(const std::string &app, const std::string &room, const std::string &user);

// The next enter of `user` ends with this result (negative: refused); false
// when the most results are already waiting.
RTCSIM_API bool setEnterResult(const std::string &user, int result);
// While held, the answers of the local endpoints' enters wait, as from a
// room that answers late; letting go delivers them, in order, to the
// endpoints still there.
RTCSIM_API void holdEnterAnswers(bool hold);
// The answers held so far are never given, as from a room that lost them;
// answers are held no longer.
RTCSIM_API void dropEnterAnswers();
// Delivers an event to every endpoint whose user is `user` (or, with an
// empty user, to every endpoint).
RTCSIM_API void inject(const std::string &user, const Event &event);

// The call journal: one line "<endpoint> <call> <arguments>" per call.
RTCSIM_API std::vector<std::string> journal();
RTCSIM_API void clearJournal();
RTCSIM_API void writeJournal(const std::string &line);
// Lines that contain `part`.
RTCSIM_API std::vector<std::string> journalLines(const std::string &part);
// When each of those lines was written.
RTCSIM_API std::vector<std::chrono::steady_clock::time_point> journalTimes(const std::string &part);
// Waits until at least `count` lines contain `part`; true when they did.
RTCSIM_API bool waitJournal(const std::string &part, size_t count, int timeoutMs);

RTCSIM_API Counters counters();

// After every frame callback the frame's bytes are overwritten, so that a
// caller that keeps a frame pointer sees garbage.
RTCSIM_API void setOverwriteFrames(bool on);

// Screens and windows that can be shared (two by default).
RTCSIM_API std::vector<ScreenSource> screenSources();
RTCSIM_API void setScreenSources(const std::vector<ScreenSource> &sources);

// Devices: kind 0 microphones, 1 speakers, 2 cameras.
RTCSIM_API std::vector<Device> devices(int kind);
RTCSIM_API void plugDevice(int kind, const Device &device);
RTCSIM_API void unplugDevice(int kind, const std::string &id);
// The device of a kind in use ("" when none) and the volume of a kind
// (0..100, 100 at start); unplugging the current device makes the first
// remaining one current.
RTCSIM_API std::string currentDevice(int kind);
RTCSIM_API bool setCurrentDevice(int kind, const std::string &id);
RTCSIM_API int deviceVolume(int kind);
RTCSIM_API void setDeviceVolume(int kind, int volume);

// The rooms in which a member (local or scripted) publishes its camera or
// microphone, as the rooms' other members see it; reads only.
RTCSIM_API std::vector<std::string> publishingRooms(const std::string &user);
// The rooms in which a local endpoint of that user is a member; reads only.
RTCSIM_API std::vector<std::string> memberRooms(const std::string &user);

// Runs one control command line (the socket and scenario language):
//   join APP ROOM USER [audience]   publish APP ROOM USER [W H FPS]
//   mute APP ROOM USER video|audio 0|1   share APP ROOM USER 0|1
//   leave APP ROOM USER   enter-result USER N   reset
//   publishing USER (reads only: answers "ok" and the rooms, e.g. "ok 7 9")
// Answers "ok" or "error <why>".
RTCSIM_API std::string command(const std::string &line);

// A client of the control socket that sends no whole line for this long is
// closed (10 s at start); its siblings are served meanwhile.
RTCSIM_API void setSocketClientIdleMs(int ms);

} // namespace rtcsim::control
