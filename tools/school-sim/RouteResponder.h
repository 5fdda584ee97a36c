#pragma once

#include "school-sim/HeldAnswers.h"
#include "school-sim/RequestRecorder.h"
#include "school-sim/Route.h"
#include "school-sim/RunSecrets.h"
#include "school-sim/ShutdownSignal.h"

#include <httplib.h>
#include <json/value.h>

namespace schoolsim {

// Answers a request with a route of the table: its status, headers and
// body, the echo of the request or the statistics counted from the recorded
// answers, held, delayed, stalled or cut off as the route asks.
class RouteResponder
{
public:
    RouteResponder(const ShutdownSignal &shutdown, HeldAnswers &held, const RunSecrets &secrets,
                   const RequestRecorder &recorder);

    void respond(const Route &route, const httplib::Request &request, httplib::Response &response) const;

    // {"success": true, "code": 0, "message": "", "data": {"method", "path",
    // "query", "headers", "body"}}
    static Json::Value echoOf(const httplib::Request &request);
    // body with every "{{SIM_BASE}}" replaced by "http://" and the request's
    // Host header, so that answers can name files of this server. Route
    // texts also name the run's secrets as "{{SECRET:name}}" (RunSecrets).
    static std::string withBaseUrl(std::string body, const httplib::Request &request);

private:
    const ShutdownSignal &m_shutdown;
    HeldAnswers &m_held;
    const RunSecrets &m_secrets;
    const RequestRecorder &m_recorder;
};

} // namespace schoolsim
