#pragma once

// Shared fixture pieces of the business API tests: the local school server,
// service settings pointing at it, its HTTP-DNS control and bounded waits.

#include "rymanager/RyBizSettings.h"

#include "SchoolSim.h"

#include "../rycommon/WaitFor.h"

#include <httplib.h>
#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace biztest {

inline Json::Value parse(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

// Polls until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return rycommontest::waitFor(condition, timeoutMs);
}

// Settings of a service that talks to the school server as "localhost" and
// resolves that name over the server's HTTP-DNS service.
inline RYL::RyBizSettings settingsFor(const testsupport::SchoolSim &sim)
{
    RYL::RyBizSettings settings;
    settings.apiBase = "http://localhost:" + std::to_string(sim.port());
    settings.apiHost = "localhost";
    settings.dnsServer = "127.0.0.1:" + std::to_string(sim.port());
    settings.dnsAccount = "172839";
    settings.dnsSecret = "6f1d3c9a2b7e4f8051a6c3d9e2b74a10";
    settings.startupWaitMs = 0;
    return settings;
}

// POST /__sim/httpdns with the given settings.
inline bool configureDns(const testsupport::SchoolSim &sim, const std::string &json)
{
    httplib::Client client(sim.host(), sim.port());
    const auto result = client.Post("/__sim/httpdns", json, "application/json");
    return result && result->status == 200;
}

// Recorded requests of one path.
inline Json::Value requests(const testsupport::SchoolSim &sim, const std::string &path)
{
    return parse(sim.requests(path));
}

} // namespace biztest
