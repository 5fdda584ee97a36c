// demo-teacher: the teacher side of the demo lesson (see README.md).
#include "demo-teacher/DemoTeacher.h"
#include "demo-teacher/LessonScript.h"
#include "demo-teacher/SignalWatcher.h"
#include "school-sim/ShutdownSignal.h"
#include "demo-teacher/TeacherLog.h"
#include "demo-teacher/TeacherOptions.h"

#include <chrono>
#include <cstdio>
#include <iostream>

// Returns 2 when the arguments, the script, a secret's file or the log file cannot be used, and 1
// when the signals cannot be taken or an exception ends the run.
int main(int argc, char **argv)
{
    using namespace demoteacher;
    TeacherOptions options;
    std::string error;
    if (!options.parse(argc, argv, &error)) {
        std::cerr << "demo-teacher: " << error << "\n" << TeacherOptions::usage();
        return 2;
    }
    LessonScript script;
    if (!script.load(options.scriptPath, &error)) {
        std::cerr << "demo-teacher: " << error << "\n";
        return 2;
    }
    if (!options.readPassword(&error)) {
        std::cerr << "demo-teacher: " << error << "\n";
        return 2;
    }
    TeacherLog log;
    if (!options.logPath.empty() && !log.openFile(options.logPath)) {
        std::cerr << "demo-teacher: cannot write the log file " << options.logPath << "\n";
        return 2;
    }
    if (options.passwordFileOpen)
        log.write("warning: the broker password file can be read by other users");

    // Comes before signals.start() and the teacher, because a new thread inherits the signal mask
    // of the thread that creates it.
    if (!SignalWatcher::block()) {
        log.write("cannot take the ending signals");
        return 1;
    }
    schoolsim::ShutdownSignal stop;
    SignalWatcher signals(stop);
    signals.start();
    int status = 0;
    try {
        // Lives inside the try block, so it is destroyed before the watcher is joined and before
        // the options, script, stop signal and log it was given.
        DemoTeacher teacher(options, script, stop, log);
        if (teacher.start()) {
            // The hour is just the length of one wait; the first false from sleepFor() ends the
            // loop.
            while (stop.sleepFor(std::chrono::hours(1))) {
            }
        }
        log.write("ending");
        stop.trigger();
        teacher.stop();
    } catch (const std::exception &e) {
        log.write(std::string("cannot run: ") + e.what());
        status = 1;
    }
    // An exception can skip the trigger() above, so it is repeated here, before join() waits for
    // the watcher.
    stop.trigger();
    signals.join();
    return status;
}
