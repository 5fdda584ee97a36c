#include "DemoRun.h"

#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void pauseMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The last lines of a text, for a failure message.
std::string tail(const std::string &text, size_t lines = 40)
{
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// The program's name as the kernel keeps it ("" when it does not run).
std::string programName(pid_t pid)
{
    std::string name = testsupport::readFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}
} // namespace

DemoRun::DemoRun(Options options)
    : m_options(std::move(options))
    , m_run(m_options.outputDir + "/demo/run")
{
}

DemoRun::~DemoRun()
{
    stop();
}

bool DemoRun::start(int timeoutMs)
{
    std::error_code ec;
    fs::remove_all(m_options.outputDir, ec);
    for (const char *folder : {"tmp", "home", "hook"})
        fs::create_directories(fs::path(m_options.outputDir) / folder, ec);
    const std::string hookDir = m_options.outputDir + "/hook";
    if (chmod(hookDir.c_str(), 0700) != 0) {
        m_error = "cannot make the automation folder private";
        return false;
    }

    // Everything the run writes lands below the output folder; the client
    // draws on the X server of the test (not offscreen).
    const std::string &out = m_options.outputDir;
    setenv("KWO_RUN_SKIP_BUILD", "1", 1);
    setenv("KWO_BUILD_DIR", m_options.buildDir.c_str(), 1);
    setenv("KWO_DEMO_DIR", demoDir().c_str(), 1);
    setenv("KWO_AUTOMATION", automationSocket().c_str(), 1);
    setenv("KWO_RUN_PLATFORM", m_options.platform.c_str(), 1);
    setenv("TMPDIR", (out + "/tmp").c_str(), 1);
    setenv("HOME", (out + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (out + "/home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (out + "/home/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (out + "/home/.local/share").c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("XDG_RUNTIME_DIR");

    // run.sh's output (and the client's standard output) goes to a file of
    // the run, which the log search reads too, as it reads the client's
    // standard error in the run folder.
    const std::string script = m_options.sourceDir + "/run.sh";
    const std::string command = std::string(m_options.ownGroup ? "exec setsid " : "exec ")
                                + "/bin/bash \"$0\" > \"$1\" 2>&1 < /dev/null";
    if (!m_script.start("/bin/sh", {"-c", command, script, out + "/run.out"})) {
        m_error = "run.sh could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!m_script.running()) {
            m_error = "run.sh ended early:\n" + tail(testsupport::readFile(out + "/run.out"));
            return false;
        }
        if (testsupport::processRuns(m_run.pid("client")))
            return true;
        pauseMs(100);
    }
    m_error = "run.sh did not start the client in time:\n" + tail(testsupport::readFile(out + "/run.out"));
    return false;
}

int DemoRun::interrupt(int timeoutMs)
{
    if (!m_options.ownGroup || m_script.pid() <= 0 || ::getpgid(m_script.pid()) != m_script.pid())
        return -1;
    ::kill(-m_script.pid(), SIGINT);
    return m_script.waitExit(timeoutMs);
}

bool DemoRun::running()
{
    return m_script.running();
}

bool DemoRun::stop()
{
    if (m_script.pid() > 0 && m_script.running()) {
        kill(m_script.pid(), SIGTERM);
        // run.sh ends the client, the two teachers, the server and the
        // broker, each with a bounded wait of its own (up to 5 s each on a
        // loaded machine).
        for (int i = 0; i < 800 && m_script.running(); ++i)
            pauseMs(50);
    }
    m_script.stop();
    // Whatever of the run still runs now is a fault of the run's ending; it
    // is ended here so that the test leaves nothing behind.
    bool clean = true;
    const std::pair<const char *, const char *> programs[] = {{"client", "KWOStudent"},
                                                              {"demo-teacher", "demo-teacher"},
                                                              {"group-teacher", "demo-teacher"},
                                                              {"school-sim", "school-sim"},
                                                              {"broker", "mosquitto"}};
    for (const auto &program : programs) {
        const pid_t pid = m_run.pid(program.first);
        if (!testsupport::processRuns(pid) || programName(pid) != program.second)
            continue;
        clean = false;
        m_error += std::string(m_error.empty() ? "" : ", ") + program.first + " still ran after run.sh";
        kill(pid, SIGKILL);
    }
    return clean;
}

std::string DemoRun::teacherOutput(const std::string &teacher) const
{
    return testsupport::readFile(m_run.file(teacher + ".out"));
}

std::string DemoRun::output() const
{
    // run.sh's own lines; the client's standard error (the SDK's log) goes
    // to a file of the run, whose end follows them.
    std::string text = testsupport::readFile(m_options.outputDir + "/run.out");
    const std::string clientErr = m_run.file("client-stderr.log");
    const std::string err = testsupport::readFile(clientErr);
    if (!err.empty())
        text += "\n---- the end of the client's standard error (" + clientErr + "):\n" + tail(err);
    return text;
}
