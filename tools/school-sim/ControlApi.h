#pragma once

#include <httplib.h>

#include <string>

namespace schoolsim {

class ProbeListener;
class RequestRecorder;
class RouteTable;
class StorageService;

// The paths below "/__sim/" through which tests steer the server: routes,
// recorded requests, the storage service's behaviour and the probe port.
class ControlApi
{
public:
    static constexpr const char *kPrefix = "/__sim/";

    ControlApi(RouteTable &routes, RequestRecorder &recorder, StorageService &storage, ProbeListener &probe);

    static bool claims(const std::string &path);
    void serve(const httplib::Request &request, httplib::Response &response);

private:
    RouteTable &m_routes;
    RequestRecorder &m_recorder;
    StorageService &m_storage;
    ProbeListener &m_probe;
};

} // namespace schoolsim
