#pragma once

#include <httplib.h>

#include <string>

namespace schoolsim {

class RequestRecorder;
class RouteTable;
class StorageService;

// The paths below "/__sim/" through which tests steer the server: routes,
// recorded requests and the storage service's behaviour.
class ControlApi
{
public:
    static constexpr const char *kPrefix = "/__sim/";

    ControlApi(RouteTable &routes, RequestRecorder &recorder, StorageService &storage);

    static bool claims(const std::string &path);
    void serve(const httplib::Request &request, httplib::Response &response);

private:
    RouteTable &m_routes;
    RequestRecorder &m_recorder;
    StorageService &m_storage;
};

} // namespace schoolsim
