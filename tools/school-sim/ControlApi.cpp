/*
 * Turns control requests into calls on the routes, held answers, recorder, storage and probe
 * objects. serve() is a chain of tests on exact path and method in which each matching branch
 * answers and returns, so what matches none of them reaches the 404 at the end. Input that cannot
 * be used gets a 400 with the reason. The objects are held by reference and must outlive this one.
 */
#include "school-sim/ControlApi.h"

#include "school-sim/HeldAnswers.h"
#include "school-sim/JsonText.h"
#include "school-sim/ProbeListener.h"
#include "school-sim/Replies.h"
#include "school-sim/RequestRecorder.h"
#include "school-sim/RouteTable.h"
#include "school-sim/StorageService.h"

#include <optional>

namespace schoolsim {

namespace {
void ok(httplib::Response &response)
{
    Json::Value answer;
    answer["ok"] = true;
    replies::json(response, 200, answer);
}

// Uses the same "ok" key as ok(), set to false, so a test can tell the outcome from the body as
// well as from the status.
void refused(httplib::Response &response, int status, const std::string &message)
{
    Json::Value answer;
    answer["ok"] = false;
    answer["message"] = message;
    replies::json(response, status, answer);
}
} // namespace

ControlApi::ControlApi(RouteTable &routes, HeldAnswers &held, RequestRecorder &recorder, StorageService &storage,
                       ProbeListener &probe)
    : m_routes(routes)
    , m_held(held)
    , m_recorder(recorder)
    , m_storage(storage)
    , m_probe(probe)
{
}

bool ControlApi::claims(const std::string &path)
{
    // The prefix ends in a slash, so the bare "/__sim" needs its own comparison; "/__simulate" is
    // not claimed.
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
        // Clearing the routes also lets waiting answers go and forgets the released names, so a
        // route added later with the same "hold" name blocks again until it is released anew.
        m_routes.reset();
        m_held.reset();
        return ok(response);
    }
    if (path == "/__sim/release" && method == "POST") {
        if (!jsontext::parse(request.body, document, error))
            return refused(response, 400, "bad JSON: " + error);
        // The test for an object comes first because looking up a key in an array or a text is an
        // error in JsonCpp. A missing "hold" reads as null, which is no string, and is refused
        // too.
        if (!document.isObject() || !document["hold"].isString() || document["hold"].asString().empty())
            return refused(response, 400, "\"hold\" must be a name");
        m_held.release(document["hold"].asString());
        return ok(response);
    }
    if (path == "/__sim/requests" && (method == "GET" || method == "HEAD")) {
        // Stays unset without a "path" parameter, which keeps that case apart from one given with
        // an empty value.
        std::optional<std::string> only;
        if (request.has_param("path"))
            only = request.get_param_value("path");
        // These defaults stand for parameters left out; the loop below overwrites them through the
        // pointers paired with their names.
        Json::Int64 maxBody = static_cast<Json::Int64>(RequestRecorder::kMaxBodyBytes);
        Json::Int64 since = 0;
        Json::Int64 limit = static_cast<Json::Int64>(RequestRecorder::kMaxKept);
        for (const auto &number :
             {std::make_pair("maxBody", &maxBody), std::make_pair("since", &since), std::make_pair("limit", &limit)}) {
            if (!request.has_param(number.first))
                continue;
            const std::string text = request.get_param_value(number.first);
            // Allowing digits alone refuses signs and spaces, so "-1" gets a 400. The limit of 15
            // digits keeps the value at or below 999999999999999, far inside 64 bits, so stoll()
            // cannot overflow.
            if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
                return refused(response, 400, std::string(number.first) + " must be a number");
            *number.second = std::stoll(text);
        }
        return replies::json(
            response, 200,
            m_recorder.list(only, static_cast<std::size_t>(maxBody), since, static_cast<std::size_t>(limit)));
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
    if (path == "/__sim/probe" && (method == "GET" || method == "HEAD" || method == "POST")) {
        // A negative port stands for a server without a probe, so each method gets the 404 before
        // a body is looked at.
        if (m_probe.port() < 0)
            return refused(response, 404, "the server runs without a probe port");
        // Only POST changes the state; it then goes on to the same answer as GET, which is read
        // afterwards and so shows the state after the change.
        if (method == "POST") {
            if (!jsontext::parse(request.body, document, error))
                return refused(response, 400, "bad JSON: " + error);
            if (!document.isObject() || !document["open"].isBool())
                return refused(response, 400, "expected {\"open\": true|false}");
            if (!m_probe.setOpen(document["open"].asBool(), error))
                return refused(response, 409, error);
        }
        Json::Value answer;
        answer["ok"] = true;
        answer["open"] = m_probe.isOpen();
        answer["port"] = m_probe.port();
        return replies::json(response, 200, answer);
    }
    // A known path with another method ends here as well: PUT on "/__sim/routes" gets 404, not
    // 405.
    refused(response, 404, "no such control path: " + method + " " + path);
}

} // namespace schoolsim
