/*
 * Runs an external route-tracing program for an IP address on a detached thread and reports its
 * output as one log entry. startWith admits a request against the shared set of running addresses;
 * the thread then goes through run, which collects the child's output with runCommand, and takes
 * the address out of the set at the end, which frees its slot.
 */
#include "rymanager/RyTraceRoute.h"

#include "rymanager/RyBizUrl.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <thread>

extern char **environ;

namespace RYL {

std::string RyTraceRoute::program()
{
    for (const char *candidate : {"/usr/sbin/traceroute", "/usr/bin/traceroute", "/sbin/traceroute", "/bin/traceroute"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

namespace {
// A diagnostic runs for minutes against an unreachable address: at most this
// many run at once, one per address; a failure meanwhile starts none.
constexpr size_t kMaxRunning = 2;
std::mutex g_runningLock;
std::set<std::string> g_running; // addresses under way; guarded by g_runningLock
} // namespace

void RyTraceRoute::start(const std::string &ip, const std::string &sessionId)
{
    startWith(program(), ip, sessionId);
}

bool RyTraceRoute::startWith(const std::string &tool, const std::string &ip, const std::string &sessionId)
{
    if (tool.empty() || !RyBizUrl::isIpAddress(ip))
        return false;
    {
        std::lock_guard<std::mutex> lock(g_runningLock);
        // The test and the insert share one lock, so two callers with the same address cannot both
        // pass.
        if (g_running.size() >= kMaxRunning || g_running.count(ip) != 0)
            return false;
        g_running.insert(ip);
    }
    // The strings are captured by copy because the detached thread can outlive the caller's
    // references.
    std::thread([tool, ip, sessionId] {
        pthread_setname_np(pthread_self(), "HttpTraceRoute");
        run(tool, ip, sessionId);
        // Locked only after the run, so that another address can start and running() can answer
        // meanwhile.
        std::lock_guard<std::mutex> lock(g_runningLock);
        g_running.erase(ip);
    }).detach();
    return true;
}

size_t RyTraceRoute::running()
{
    std::lock_guard<std::mutex> lock(g_runningLock);
    return g_running.size();
}

void RyTraceRoute::run(const std::string &tool, const std::string &ip, const std::string &sessionId)
{
    // Checked again because run can also be called directly, without startWith.
    if (tool.empty() || !RyBizUrl::isIpAddress(ip))
        return;
    std::string output = runCommand({tool, ip});
    // The pair goes first: replaced singly, each "\r\n" would become "//" instead of "/".
    RyBizUrl::replaceAll(output, "\r\n", "/");
    RyBizUrl::replaceAll(output, "\r", "/");
    RyBizUrl::replaceAll(output, "\n", "/");
    if (auto *log = getRyCommonLogInstance())
        log->reportKeyValueLog(RyLogParams().add("MOD", "http").add("sessionid", sessionId).add("traceroute", output),
                               3);
}

std::string RyTraceRoute::runCommand(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return {};
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of programs started elsewhere in the process; the
    // dup2 copies made for this child do not carry the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char *> argv;
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer. It does not search PATH, so
    // the first argument has to be a path.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[1024];
        ssize_t got;
        // Reading ends when the last write end is closed, which is why the parent closes its own
        // first; an interrupted read is repeated.
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0)
                output.append(buffer, static_cast<size_t>(got));
        int status = 0;
        // Collects the child's exit status, without which it would stay behind as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeEnds[0]);
    return output;
}

} // namespace RYL
