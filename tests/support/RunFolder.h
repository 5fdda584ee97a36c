#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

// The per-run folder that run.sh writes (<demo folder>/run): one small file
// per started program with its pid or port ("school-sim.pid",
// "school-sim.port", "probe.port", "broker.pid", "broker.port",
// "broker.user", "broker.conf", "demo-teacher.pid", "client.pid"), the
// broker password ("broker.password", mode 0600), the token of the school
// server's control paths ("school-sim.token", mode 0600), the demo data's secrets
// made for the run ("secrets.json", mode 0600) and the simulated room's
// control socket ("rtcsim.sock").
class RunFolder
{
public:
    explicit RunFolder(std::string path)
        : m_path(std::move(path))
    {
    }

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    // The file's first line; empty when it is missing.
    std::string text(const std::string &name) const;
    // The number in the file; -1 when it is missing or no number.
    long number(const std::string &name) const;
    pid_t pid(const std::string &program) const { return pid_t(number(program + ".pid")); }
    int port(const std::string &service) const { return int(number(service + ".port")); }
    // Writes the file again (e.g. the pid of a broker a test started in
    // place of the run's own, so that the run's end ends it).
    bool write(const std::string &name, const std::string &content) const;

private:
    std::string m_path;
};

// True when a process with that pid runs and is not a zombie.
bool processRuns(pid_t pid);

} // namespace testsupport
