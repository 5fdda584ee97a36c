#pragma once

#include "ChildProcess.h"
#include "MosquittoBroker.h"

#include <string>

namespace rysignaltest {

// Publishes one message with /usr/bin/mosquitto_pub (QoS 1) and waits for
// the program to end; false when it failed or did not end in time.
bool mosquittoPublish(const testsupport::MosquittoBroker &broker, const std::string &topic, const std::string &payload);

// A /usr/bin/mosquitto_sub on one topic, printing one payload per line.
class MosquittoSubscriber
{
public:
    MosquittoSubscriber(const testsupport::MosquittoBroker &broker, const std::string &topic);

    // Publishes probes with mosquitto_pub until the subscriber prints one,
    // so that later messages cannot arrive before its subscription.
    bool waitReady(int timeoutMs = 10000);
    // Next printed payload, empty when none arrived in time.
    std::string nextLine(int timeoutMs);

private:
    const testsupport::MosquittoBroker &m_broker;
    std::string m_topic;
    testsupport::ChildProcess m_process;
    bool m_started = false;
};

} // namespace rysignaltest
