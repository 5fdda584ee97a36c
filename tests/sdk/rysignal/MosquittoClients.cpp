/*
 * Drives the mosquitto command line programs as child processes against a local test broker.
 * Publishing runs one program per message, while a subscriber keeps its program running and reads
 * its output line by line. Call waitReady before publishing what a test expects, because starting
 * the program does not mean that its subscription exists yet.
 */
#include "MosquittoClients.h"

#include <chrono>
#include <thread>

namespace rysignaltest {

namespace {
const char *kPub = "/usr/bin/mosquitto_pub";
const char *kSub = "/usr/bin/mosquitto_sub";
const char *kProbe = "kwo-subscriber-probe";
} // namespace

bool mosquittoPublish(const testsupport::MosquittoBroker &broker, const std::string &topic, const std::string &payload)
{
    testsupport::ChildProcess pub;
    if (!pub.start(kPub, {"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-u", broker.user(), "-P",
                          broker.password(), "-q", "1", "-t", topic, "-m", payload}))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pub.running()) {
        // Gives up after 10 seconds, so a hanging program cannot block the test.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Only a reference to the broker is kept, so the broker must outlive the subscriber.
MosquittoSubscriber::MosquittoSubscriber(const testsupport::MosquittoBroker &broker, const std::string &topic)
    : m_broker(broker)
    , m_topic(topic)
{
    m_started = m_process.start(kSub, {"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-u", broker.user(),
                                       "-P", broker.password(), "-q", "1", "-t", topic});
}

bool MosquittoSubscriber::waitReady(int timeoutMs)
{
    if (!m_started)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Sent again in each round, since a probe published before the subscription exists may
        // never be delivered.
        mosquittoPublish(m_broker, m_topic, kProbe);
        // Waits up to 200 ms for the first line and 50 ms for each further one; an empty read
        // leads to the next probe. The deadline is checked only between rounds, so the call can
        // take longer than timeoutMs.
        for (std::string line = m_process.readLine(200); !line.empty(); line = m_process.readLine(50)) {
            if (line == kProbe) {
                // Swallow probes that are still on their way.
                while (!m_process.readLine(100).empty()) {
                }
                return true;
            }
        }
    }
    return false;
}

std::string MosquittoSubscriber::nextLine(int timeoutMs)
{
    return m_process.readLine(timeoutMs);
}

} // namespace rysignaltest
