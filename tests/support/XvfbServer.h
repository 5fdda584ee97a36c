#pragma once

#include "ChildProcess.h"

#include <string>
#include <vector>

namespace testsupport {

// An X server in memory (Xvfb) for one test, on a display number that the
// server picks itself, so that tests can run in parallel. extraArgs are
// passed to Xvfb as they are (e.g. {"-extension", "GLX"} for a display
// without OpenGL, {"-screen", "0", "3840x1080x24"} for a wide screen).
class XvfbServer
{
public:
    explicit XvfbServer(const std::vector<std::string> &extraArgs = {});
    ~XvfbServer() = default;
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool ok() const { return !m_display.empty(); }
    // ":<number>", for $DISPLAY.
    const std::string &display() const { return m_display; }

private:
    ChildProcess m_process;
    std::string m_display;
};

// Sets $DISPLAY for the lifetime of the object and puts the old value back.
class ScopedDisplay
{
public:
    explicit ScopedDisplay(const std::string &display);
    ~ScopedDisplay();
    ScopedDisplay(const ScopedDisplay &) = delete;
    ScopedDisplay &operator=(const ScopedDisplay &) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace testsupport
