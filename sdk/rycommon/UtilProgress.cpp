#include "rycommon/private/UtilProgress.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace RYL {

namespace {
// Executable file name (without folder) of a process, "" when unreadable.
std::string executableName(pid_t pid)
{
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/%d/exe", static_cast<int>(pid));
    char target[PATH_MAX + 1];
    const ssize_t n = ::readlink(link, target, PATH_MAX);
    if (n <= 0)
        return std::string();
    std::string path(target, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Processes of the current user, in /proc order.
std::vector<pid_t> ownProcesses()
{
    std::vector<pid_t> pids;
    DIR *dir = ::opendir("/proc");
    if (dir == nullptr)
        return pids;
    const uid_t me = ::getuid();
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0)
            continue;
        struct stat st;
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != me)
            continue;
        pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(dir);
    return pids;
}

pid_t findProcess(const std::string &name)
{
    if (name.empty())
        return -1;
    for (pid_t pid : ownProcesses())
        if (executableName(pid) == name)
            return pid;
    return -1;
}
} // namespace

UtilProgress::UtilProgress() = default;
UtilProgress::UtilProgress(const UtilProgress &) = default;
UtilProgress &UtilProgress::operator=(const UtilProgress &) = default;
UtilProgress::~UtilProgress() = default;

bool UtilProgress::judgeProgressExist(std::string name)
{
    return findProcess(name) > 0;
}

bool UtilProgress::openProgress(std::string path)
{
    if (path.empty())
        return false;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string program = path;
    char *argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // The started program lives on its own; a detached waiter collects its
    // exit status so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int UtilProgress::killProgress(std::string name)
{
    const pid_t pid = findProcess(name);
    if (pid <= 0)
        return 1;
    std::printf("找到进程: %s\n", name.c_str());
    std::fflush(stdout);
    return ::kill(pid, SIGKILL) == 0 ? 0 : 1;
}

} // namespace RYL
