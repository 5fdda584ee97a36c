#pragma once

#include "ChildProcess.h"
#include "TempDir.h"

#include <string>

namespace testsupport {

// A mosquitto broker for one test on a free loopback port. Clients must log
// in with user() and password(); anonymous clients are refused.
class MosquittoBroker
{
public:
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    // "tcp://127.0.0.1:<port>"
    std::string address() const;
    std::string user() const { return "kwo-test"; }
    std::string password() const { return "kwo-test-secret"; }

    // Stops and starts the broker again on the same port (to test reconnects).
    void stop();
    bool restart();
    // Freezes the broker (SIGSTOP): its connections stay open and take
    // nothing until resume().
    void pause();
    void resume();

private:
    bool launch();

    TempDir m_dir;
    ChildProcess m_process;
    int m_port = -1;
};

} // namespace testsupport
