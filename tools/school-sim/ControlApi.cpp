#include "ControlApi.h"

#include "JsonText.h"
#include "Replies.h"
#include "RequestRecorder.h"
#include "RouteTable.h"
#include "StorageService.h"

#include <optional>

namespace schoolsim {

namespace {
void ok(httplib::Response &response)
{
    Json::Value answer;
    answer["ok"] = true;
    replies::json(response, 200, answer);
}

void refused(httplib::Response &response, int status, const std::string &message)
{
    Json::Value answer;
    answer["ok"] = false;
    answer["message"] = message;
    replies::json(response, status, answer);
}
} // namespace

ControlApi::ControlApi(RouteTable &routes, RequestRecorder &recorder, StorageService &storage)
    : m_routes(routes)
    , m_recorder(recorder)
    , m_storage(storage)
{
}

bool ControlApi::claims(const std::string &path)
{
    return path.rfind(kPrefix, 0) == 0 || path == "/__sim";
}

void ControlApi::serve(const httplib::Request &request, httplib::Response &response)
{
    const std::string &path = request.path;
    const std::string &method = request.method;
    std::string error;
    Json::Value document;

    if (path == "/__sim/routes" && method == "POST") {
        if (!jsontext::parse(request.body, document, error))
            return refused(response, 400, "bad JSON: " + error);
        if (!m_routes.add(document, error))
            return refused(response, 400, error);
        return ok(response);
    }
    if (path == "/__sim/routes" && method == "DELETE") {
        m_routes.reset();
        return ok(response);
    }
    if (path == "/__sim/requests" && (method == "GET" || method == "HEAD")) {
        std::optional<std::string> only;
        if (request.has_param("path"))
            only = request.get_param_value("path");
        return replies::json(response, 200, m_recorder.list(only));
    }
    if (path == "/__sim/requests" && method == "DELETE") {
        m_recorder.clear();
        return ok(response);
    }
    if (path == "/__sim/storage" && method == "POST") {
        if (!jsontext::parse(request.body, document, error))
            return refused(response, 400, "bad JSON: " + error);
        if (!m_storage.configure(document, error))
            return refused(response, 400, error);
        return ok(response);
    }
    if (path == "/__sim/storage/uploads" && (method == "GET" || method == "HEAD"))
        return replies::json(response, 200, m_storage.uploads());
    refused(response, 404, "no such control path: " + method + " " + path);
}

} // namespace schoolsim
