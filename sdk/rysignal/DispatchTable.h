#pragma once

#include "rysignal/IRySignalTransceiverMessageHandler.h"

#include <map>
#include <string>

namespace RYL {
namespace rysignal {

// Message handlers by topic. A key is a topic or an MQTT topic filter; the
// empty key holds the point-to-point handler. Not locked: the owner guards it.
class DispatchTable
{
public:
    using Handler = IRySignalTransceiverMessageHandler;

    void set(const std::string &key, Handler *handler);
    void remove(const std::string &key);
    void clear();
    bool contains(const std::string &key) const;
    size_t size() const;

    // The handler for an arriving topic: the entry of that exact topic, else
    // the first filter (in key order) that matches it, else, for a topic that
    // contains "p2p", the point-to-point handler. Null entries are passed
    // over, so a topic subscribed without a handler falls through to the
    // point-to-point handler. Null when nothing takes the message.
    Handler *find(const std::string &topic) const;

private:
    std::map<std::string, Handler *> m_handlers;
};

} // namespace rysignal
} // namespace RYL
