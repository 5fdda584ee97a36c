#pragma once

#include <string>
#include <vector>

namespace demoteacher {

// One conversation with the simulated room's control socket (a Unix socket
// of the current user): the command lines go out one by one and each answer
// line ("ok" or "error <why>") is read back. The socket must be a socket
// owned by this user and the peer must run as this user; every read and
// write has a time limit and an answer line a length limit.
class ControlSocket
{
public:
    static constexpr size_t kMaxAnswer = 1024;

    explicit ControlSocket(std::string path);
    ~ControlSocket();
    ControlSocket(const ControlSocket &) = delete;
    ControlSocket &operator=(const ControlSocket &) = delete;

    // False with the reason when the socket is not there (yet), is not ours
    // or does not answer.
    bool open(std::string *error);
    // Sends each line and reads its answer; false at the first line that is
    // not answered "ok", with the reason.
    bool run(const std::vector<std::string> &lines, std::string *error);
    // Sends one line and reads its answer line, whatever it says; false with
    // the reason when it cannot be sent or is not answered.
    bool ask(const std::string &command, std::string *answer, std::string *error);

private:
    bool readLine(std::string *line, std::string *error);

    std::string m_path;
    int m_fd = -1;
    std::string m_pending;
};

} // namespace demoteacher
