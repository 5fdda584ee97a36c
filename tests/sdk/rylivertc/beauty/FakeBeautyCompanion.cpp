// Plays the virtual camera's companion program in tests. It reads
// "<own path>.conf" (lines "port=N", "record=FILE", "silent=1"), listens on
// 127.0.0.1:port, answers each "heartbeat" unless silent, and appends what
// happens to the record file, each entry followed by "\n--end--\n": "start
// <pid>", "connect", "heartbeat", or a command's JSON text as received.
// Without a conf file it only waits to be ended. It ends by itself when
// its parent goes away or after a minute.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <map>
#include <string>

namespace {

const auto kLifetime = std::chrono::seconds(60);

std::string ownPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::map<std::string, std::string> readConf(const std::string &path)
{
    std::map<std::string, std::string> conf;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            conf[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return conf;
}

class Companion
{
public:
    Companion(std::string record, bool silent)
        : m_record(std::move(record))
        , m_silent(silent)
        , m_parent(::getppid())
        , m_end(std::chrono::steady_clock::now() + kLifetime)
    {
    }

    bool alive() const { return ::getppid() == m_parent && std::chrono::steady_clock::now() < m_end; }

    void note(const std::string &entry)
    {
        std::ofstream out(m_record, std::ios::app | std::ios::binary);
        out << entry << "\n--end--\n";
    }

    // Takes the complete entries off the front of what was received.
    void consume(int peer)
    {
        while (true) {
            const auto start = m_buffer.find_first_not_of(" \t\r\n");
            if (start == std::string::npos) {
                m_buffer.clear();
                return;
            }
            m_buffer.erase(0, start);
            static const std::string keepAlive = "heartbeat";
            if (m_buffer.compare(0, keepAlive.size(), keepAlive) == 0) {
                m_buffer.erase(0, keepAlive.size());
                note(keepAlive);
                if (!m_silent)
                    ::send(peer, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL);
                continue;
            }
            if (keepAlive.compare(0, m_buffer.size(), m_buffer) == 0)
                return; // a keep-alive cut in two
            if (m_buffer[0] != '{') {
                m_buffer.erase(0, 1);
                continue;
            }
            int depth = 0;
            size_t end = 0;
            for (size_t i = 0; i < m_buffer.size() && end == 0; ++i) {
                if (m_buffer[i] == '{')
                    ++depth;
                else if (m_buffer[i] == '}' && --depth == 0)
                    end = i + 1;
            }
            if (end == 0)
                return;
            note(m_buffer.substr(0, end));
            m_buffer.erase(0, end);
        }
    }

    void serve(int peer)
    {
        note("connect");
        m_buffer.clear();
        char chunk[4096];
        while (alive()) {
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            const ssize_t n = ::recv(peer, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            m_buffer.append(chunk, static_cast<size_t>(n));
            consume(peer);
        }
        ::close(peer);
    }

private:
    std::string m_record;
    bool m_silent;
    pid_t m_parent;
    std::chrono::steady_clock::time_point m_end;
    std::string m_buffer;
};

} // namespace

int main()
{
    const auto conf = readConf(ownPath() + ".conf");
    const pid_t parent = ::getppid();
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    if (conf.count("port") == 0) {
        while (::getppid() == parent && std::chrono::steady_clock::now() < end)
            ::usleep(100 * 1000);
        return 0;
    }
    Companion companion(conf.count("record") ? conf.at("record") : std::string("/dev/null"),
                        conf.count("silent") && conf.at("silent") == "1");
    companion.note("start " + std::to_string(::getpid()));
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(conf.at("port"))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An instance that was just ended may still hold the port for a moment.
    int tries = 0;
    while (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        if (++tries == 100)
            return 1;
        ::usleep(20 * 1000);
    }
    if (::listen(server, 4) != 0)
        return 1;
    while (companion.alive()) {
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int peer = ::accept(server, nullptr, nullptr);
        if (peer >= 0)
            companion.serve(peer);
    }
    return 0;
}
