#include "MosquittoBroker.h"

#include "WaitScale.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {
const char *kBroker = "/usr/sbin/mosquitto";
const char *kPasswd = "/usr/bin/mosquitto_passwd";
} // namespace

MosquittoBroker::MosquittoBroker()
{
    const std::string passwordFile = m_dir.file("passwd");
    const std::string command = std::string(kPasswd) + " -b -c '" + passwordFile + "' '" + user() + "' '" + password()
                                + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return;
    for (int attempt = 0; attempt < 5 && m_port <= 0; ++attempt) {
        m_port = freeLoopbackPort();
        if (!launch())
            m_port = -1;
    }
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
}

std::string MosquittoBroker::address() const
{
    return "tcp://127.0.0.1:" + std::to_string(m_port);
}

bool MosquittoBroker::launch()
{
    if (m_port <= 0)
        return false;
    const std::string config = m_dir.write("mosquitto.conf", "listener " + std::to_string(m_port)
                                                                 + " 127.0.0.1\n"
                                                                   "allow_anonymous false\n"
                                                                   "password_file "
                                                                 + m_dir.file("passwd")
                                                                 + "\n"
                                                                   "persistence false\n"
                                                                   // Its own lines go to the test's output and to a
                                                                   // file, which tells when its listener is open.
                                                                   "log_dest stderr\n"
                                                                   "log_dest file "
                                                                 + m_dir.file("broker.log")
                                                                 + "\n"
                                                                 // Started as root, mosquitto would drop to its own
                                                                 // user, which cannot read this test's folder.
                                                                 + std::string(::geteuid() == 0 ? "user root\n" : ""));
    const std::string log = m_dir.file("broker.log");
    ::unlink(log.c_str());
    if (!m_process.start(kBroker, {"-c", config}))
        return false;
    // Another program that took the port since it was chosen also accepts
    // there, so an open port proves nothing: the broker says in its log
    // whether its listener opened ("running") or not ("Error: ...").
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(loadScaledMs(10000));
    while (std::chrono::steady_clock::now() < end) {
        const std::string said = readFile(log);
        if (said.find("Error") != std::string::npos || !m_process.running())
            break;
        if (said.find(" running") != std::string::npos && portAccepts(m_port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_process.stop();
    return false;
}

void MosquittoBroker::stop()
{
    // A frozen broker would not hear its end.
    resume();
    m_process.stop();
}

void MosquittoBroker::pause()
{
    if (m_process.pid() > 0)
        ::kill(m_process.pid(), SIGSTOP);
}

void MosquittoBroker::resume()
{
    if (m_process.pid() > 0)
        ::kill(m_process.pid(), SIGCONT);
}

bool MosquittoBroker::restart()
{
    resume();
    m_process.stop();
    for (int i = 0; i < 40; ++i) {
        if (launch())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace testsupport
