/*
 * Turns a chosen route into the HTTP response. respond() first waits (hold, then delay), then
 * either resets the connection or builds the body, and last sets pacing and headers. The body
 * comes from the first that applies of echo, tally, JSON value and plain text. The four objects
 * given to the constructor are kept as references, so they must outlive the responder.
 */
#include "school-sim/RouteResponder.h"

#include "school-sim/ConnectionReset.h"
#include "school-sim/JsonText.h"
#include "school-sim/PacedBody.h"
#include "school-sim/Replies.h"
#include "school-sim/RequestFacts.h"

#include <algorithm>

namespace schoolsim {

RouteResponder::RouteResponder(const ShutdownSignal &shutdown, HeldAnswers &held, const RunSecrets &secrets,
                               const RequestRecorder &recorder)
    : m_shutdown(shutdown)
    , m_held(held)
    , m_secrets(secrets)
    , m_recorder(recorder)
{
}

Json::Value RouteResponder::echoOf(const httplib::Request &request)
{
    Json::Value data;
    data["method"] = request.method;
    data["path"] = jsontext::validUtf8(request.path);
    data["query"] = requestfacts::queryObject(requestfacts::rawQuery(request));
    data["headers"] = requestfacts::headerObject(request);
    data["body"] = requestfacts::bodyValue(request.body);
    if (request.is_multipart_form_data()) {
        data["form"] = requestfacts::formObject(request);
        data["files"] = requestfacts::fileList(request);
    }
    return replies::success(std::move(data));
}

std::string RouteResponder::withBaseUrl(std::string body, const httplib::Request &request)
{
    static const std::string placeholder = "{{SIM_BASE}}";
    if (body.find(placeholder) == std::string::npos)
        return body;
    // The address the client reached the server by.
    const std::string base = "http://" + request.get_header_value("Host");
    // The search goes on behind the inserted text, so a Host value that itself holds the
    // placeholder can't keep the loop running forever.
    for (std::size_t at = body.find(placeholder); at != std::string::npos;
         at = body.find(placeholder, at + base.size()))
        body.replace(at, placeholder.size(), base);
    return body;
}

void RouteResponder::respond(const Route &route, const httplib::Request &request, httplib::Response &response) const
{
    // A wait that returns false ends in a 503, and nothing else of the route is applied, its
    // headers included.
    if (!route.hold.empty() && !m_held.waitForRelease(route.hold)) {
        response.status = 503;
        return;
    }
    if (route.delayMs > 0 && !m_shutdown.sleepFor(std::chrono::milliseconds(route.delayMs))) {
        response.status = 503;
        return;
    }
    // The request was read (and recorded); the client gets a reset and no
    // answer. Should the reset fail, the client gets a 500 instead of the
    // route's answer.
    if (route.reset) {
        if (!connectionreset::reset(request))
            replies::failure(response, 500, "connection not reset");
        return;
    }

    std::string body = route.body;
    std::string contentType = route.contentType;
    if (route.echo) {
        body = jsontext::compact(echoOf(request));
        contentType = "application/json";
    } else if (route.tally) {
        const Json::Value requestBody = requestfacts::bodyValue(request.body);
        // A tally that answers saves needs the request body alone; otherwise it also gets the
        // recorded requests of answerPath().
        body = jsontext::compact(route.tally->answersSave()
                                     ? route.tally->saveAnswer(requestBody)
                                     : route.tally->answer(requestBody, m_recorder.list(route.tally->answerPath())));
    } else if (route.hasJson) {
        body = jsontext::compact(route.json);
    }
    // An echo repeats what the client sent, and replacing placeholders there would put a secret's
    // value into the client's own text. The step changes the body's length, so it has to come
    // before the sizes below are taken.
    if (!route.echo && !route.tally)
        body = m_secrets.apply(withBaseUrl(body, request));

    response.status = route.status;
    Pacing pacing;
    if (route.stallMs > 0 && !body.empty()) {
        // A 10-byte body pauses after 5 bytes.
        pacing.stallAfter = body.size() / 2;
        pacing.stallMs = route.stallMs;
    }
    std::size_t announced = body.size();
    if (route.closeAfterBytes >= 0) {
        // The announced length always exceeds what is sent, so the client
        // sees a connection dropped in the middle of the body.
        pacing.closeAfter = static_cast<std::size_t>(route.closeAfterBytes);
        // With a 10-byte body, closeAfterBytes 4 announces 10, and closeAfterBytes 20 announces 21
        // with the body padded by spaces to that length.
        announced = std::max(announced, *pacing.closeAfter + 1);
        body.resize(announced, ' ');
    }
    if (pacing.active())
        PacedBody::apply(response, announced, contentType, PacedBody::textReader(body), pacing, m_shutdown);
    else if (!body.empty())
        response.set_content(body, contentType);

    for (const auto &header : route.headers) {
        // Done last, so a route header replaces one set above, such as the content type. The
        // header map can hold several values for a name, and erase() drops them all.
        response.headers.erase(header.first);
        response.headers.emplace(header.first, header.second);
    }
}

} // namespace schoolsim
