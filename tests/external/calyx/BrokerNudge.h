#pragma once

// A client of the test's own broker that publishes to itself on request.
// The MQTT library serves every connection of the process from one thread
// that waits up to a second for traffic on the connections it knew when its
// wait began: a connection that the SDK opens meanwhile (each new session's)
// is seen only once that wait ends. The broker's answer to a publication of
// this client ends the wait, so the new connection goes on at once; what the
// SDK does is the same.

#include <memory>
#include <string>

namespace mqtt {
class async_client;
}

namespace calyxtest {

class BrokerNudge
{
public:
    // Connects to the broker (tcp://host:port) as that user; connected()
    // false when it could not.
    BrokerNudge(const std::string &address, const std::string &user, const std::string &password);
    ~BrokerNudge();
    BrokerNudge(const BrokerNudge &) = delete;
    BrokerNudge &operator=(const BrokerNudge &) = delete;

    bool connected() const;
    // Publishes one small message on a topic of its own that nobody hears
    // (at most one per 10 ms, none while not connected).
    void nudge();

private:
    std::unique_ptr<mqtt::async_client> m_client;
    std::string m_topic;
    long long m_lastMs = 0;
};

} // namespace calyxtest
