#pragma once

#include <httplib.h>

#include <string>

namespace schoolsim {

class HeldAnswers;
class ProbeListener;
class RequestRecorder;
class RouteTable;
class StorageService;

// The paths below "/__sim/" through which tests steer the server: routes,
// held answers, recorded requests, the storage service's behaviour and the
// probe port.
class ControlApi
{
public:
    static constexpr const char *kPrefix = "/__sim/";

    ControlApi(RouteTable &routes, HeldAnswers &held, RequestRecorder &recorder, StorageService &storage,
               ProbeListener &probe);

    static bool claims(const std::string &path);
    void serve(const httplib::Request &request, httplib::Response &response);

private:
    RouteTable &m_routes;
    HeldAnswers &m_held;
    RequestRecorder &m_recorder;
    StorageService &m_storage;
    ProbeListener &m_probe;
};

} // namespace schoolsim
