#pragma once

#include <mqtt/async_client.h>

#include <functional>
#include <memory>
#include <string>

// A plain client of the Paho C++ wrapper (the layer the transceiver is
// built on), written the way its examples are: connect, subscribe, publish
// at QoS 0 and wait for each publication's token. It shows what the wrapper
// alone costs next to the plain C client. Disconnected when it goes away.
class PahoCppClient : public virtual mqtt::callback
{
public:
    using Arrived = std::function<void(const std::string &payload)>;

    PahoCppClient(const std::string &serverUri, const std::string &clientId, Arrived arrived);
    ~PahoCppClient() override;
    PahoCppClient(const PahoCppClient &) = delete;
    PahoCppClient &operator=(const PahoCppClient &) = delete;

    bool connect(const std::string &user, const std::string &password, int keepAliveSeconds);
    bool subscribe(const std::string &topic);
    // Returns once the library has sent the message (QoS 0, not retained).
    bool publish(const std::string &topic, const std::string &payload);

    void message_arrived(mqtt::const_message_ptr message) override;

private:
    std::unique_ptr<mqtt::async_client> m_client;
    Arrived m_arrived;
};
