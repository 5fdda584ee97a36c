#pragma once

#include "ChildProcess.h"
#include "RunFolder.h"

#include <string>

// One run of ./run.sh for a test, without building: the school server, the
// broker, the demo teacher and the client, all against each other, with the
// run's files in the test's own output folder and the client's automation
// socket in a folder of mode 0700 there. Ending the run ends run.sh, which
// ends the rest; what still runs after a bounded wait is killed by its pid.
class DemoRun
{
public:
    struct Options
    {
        std::string sourceDir; // the tree with run.sh
        std::string buildDir;  // the build with bin/
        std::string outputDir; // emptied and used for everything of the run
        std::string platform;  // KWO_RUN_PLATFORM
        // run.sh leads a process group of its own, as a command of a
        // terminal does, so that interrupt() reaches it as Ctrl+C would.
        bool ownGroup = false;
    };

    explicit DemoRun(Options options);
    ~DemoRun();
    DemoRun(const DemoRun &) = delete;
    DemoRun &operator=(const DemoRun &) = delete;

    // Starts run.sh and waits (at most timeoutMs) until the school server,
    // the broker, the demo teacher and the client are up.
    bool start(int timeoutMs);
    // Ends run.sh (and with it everything it started); false when some
    // program of the run was still running after a bounded wait (error()
    // names it).
    bool stop();
    // Ctrl+C in run.sh's terminal: SIGINT to its process group; run.sh's
    // exit status, or -1 when it did not end within timeoutMs.
    int interrupt(int timeoutMs);
    bool running();

    const std::string &outputDir() const { return m_options.outputDir; }
    std::string demoDir() const { return m_options.outputDir + "/demo"; }
    std::string automationSocket() const { return m_options.outputDir + "/hook/automation.sock"; }
    const testsupport::RunFolder &runFolder() const { return m_run; }
    // What run.sh and the client printed so far (of the client's standard
    // error, its end).
    std::string output() const;
    // The lines a demo teacher printed so far: the first course's
    // ("demo-teacher") or the group lesson's ("group-teacher").
    std::string teacherOutput(const std::string &teacher = "demo-teacher") const;
    // Why start() failed, or which program stop() found still running.
    const std::string &error() const { return m_error; }

private:
    Options m_options;
    testsupport::RunFolder m_run;
    testsupport::ChildProcess m_script;
    std::string m_error;
};
