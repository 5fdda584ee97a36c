// The bridge's session tests reach the SDK through its process-wide
// managers, which read "RyCommon.ini" beside the running program. So that
// tests can run in parallel, each test process runs from a program folder
// of its own: before main, the program copies itself into a new temporary
// folder, runs the copy there with the same arguments, and removes the
// folder when the copy has ended. The copy writes its RyCommon.ini there.
// The RTC library that the SDK opens from the program folder comes along
// where the program names it.
#include "OwnProgramFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace calyxtest {

namespace {
constexpr const char *kHomeVariable = "CALYX_TEST_PROGRAM_FOLDER";

std::string selfPath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string readCmdline(std::vector<std::string> &args)
{
    FILE *file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return {};
    std::string current;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    std::fclose(file);
    return args.empty() ? std::string() : args.front();
}

// Runs before main in the first process: never returns there.
struct Relocate
{
    Relocate()
    {
        if (std::getenv(kHomeVariable))
            return;
        const std::string self = selfPath();
        char pattern[] = "/tmp/calyx-program-XXXXXX";
        if (self.empty() || !::mkdtemp(pattern))
            return; // run in place
        const std::filesystem::path folder(pattern);
        const std::filesystem::path copy = folder / std::filesystem::path(self).filename();
        std::error_code error;
        std::filesystem::create_hard_link(self, copy, error);
        if (error)
            std::filesystem::copy_file(self, copy, error);
        if (error) {
            std::filesystem::remove_all(folder, error);
            return;
        }
#ifdef CALYX_COPIES_RTC_LIBRARIES
        // Only the bridge's own tests name it; the other programs that share
        // this folder copy need no RTC library beside them.
        const std::vector<std::filesystem::path> libraries = {CALYX_HRTC_LIBRARY, CALYX_NEMO_LIBRARY};
        for (const std::filesystem::path &library : libraries) {
            if (!std::filesystem::exists(library, error))
                continue;
            std::filesystem::create_hard_link(library, folder / library.filename(), error);
            if (error)
                std::filesystem::copy_file(library, folder / library.filename(), error);
        }
#endif
        std::vector<std::string> args;
        readCmdline(args);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv(kHomeVariable, folder.c_str(), 1);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv(copy.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::filesystem::remove_all(folder, error);
        if (child < 0)
            ::_exit(1);
        if (WIFSIGNALED(status)) {
            // Ends as the copy ended, so that the test's runner names the signal.
            std::signal(WTERMSIG(status), SIG_DFL);
            ::raise(WTERMSIG(status));
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
} relocate;
} // namespace

std::string programFolder()
{
    const char *home = std::getenv(kHomeVariable);
    return home ? std::string(home) : std::string();
}

} // namespace calyxtest
