/*
 * Turns a route object into a checked Route and decides whether that route answers a request.
 * fromJson() fills a local Route field by field and hands it over only when every check has
 * passed. matches() tests a request without changing the route; consume() then takes one answer
 * from the same counter that matches() reads. The class has no lock of its own, so a caller that
 * shares a route between threads has to guard both calls together.
 */
#include "school-sim/Route.h"

#include "school-sim/JsonText.h"
#include "school-sim/RequestFacts.h"

namespace schoolsim {

namespace {
bool readString(const Json::Value &object, const char *key, std::string &out, std::string &error)
{
    if (!object.isMember(key))
        return true;
    if (!object[key].isString()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = object[key].asString();
    return true;
}
} // namespace

bool Route::fromJson(const Json::Value &object, Route &out, std::string &error)
{
    if (!object.isObject()) {
        error = "a route must be a JSON object";
        return false;
    }
    // Filled in place of out, so a failed parse leaves the caller's route untouched.
    Route route;
    if (!object.isMember("path") || !object["path"].isString() || object["path"].asString().empty()
        || object["path"].asString().front() != '/') {
        error = "a route needs a \"path\" beginning with \"/\"";
        return false;
    }
    route.path = object["path"].asString();
    // Puts the route's path in front of each later message, so it can only be set up once the path
    // is known. It returns false so that a check can end with return fail(...).
    const auto fail = [&](const std::string &message) {
        error = "route " + route.path + ": " + message;
        return false;
    };

    std::string message;
    if (!readString(object, "method", route.method, message))
        return fail(message);
    if (route.method != "*" && route.method != "GET" && route.method != "POST" && route.method != "PUT"
        && route.method != "DELETE")
        return fail("\"method\" must be \"GET\", \"POST\", \"PUT\", \"DELETE\" or \"*\"");

    if (object.isMember("status")) {
        const Json::Value &status = object["status"];
        if (!status.isInt() || status.asInt() < 100 || status.asInt() > 599)
            return fail("\"status\" must be an HTTP status between 100 and 599");
        route.status = status.asInt();
    }

    if (object.isMember("json") && object.isMember("body"))
        return fail("give either \"json\" or \"body\", not both");
    if (object.isMember("json")) {
        // hasJson, not the value, tells that "json" was given, so "json": null still counts as an
        // answer. The content type is set before "contentType" is read below, so a route can
        // override it.
        route.hasJson = true;
        route.json = object["json"];
        route.contentType = "application/json";
    }
    if (!readString(object, "body", route.body, message)
        || !readString(object, "contentType", route.contentType, message)
        || !readString(object, "hold", route.hold, message))
        return fail(message);

    if (object.isMember("headers")) {
        const Json::Value &headers = object["headers"];
        if (!headers.isObject())
            return fail("\"headers\" must be an object of texts");
        for (const auto &name : headers.getMemberNames()) {
            if (!headers[name].isString() || name.empty())
                return fail("\"headers\" must be an object of texts");
            route.headers.emplace_back(name, headers[name].asString());
        }
    }

    Json::Int64 closeAfter = -1;
    Json::Int64 times = -1;
    if (!jsontext::readCount(object, "delayMs", route.delayMs, message)
        || !jsontext::readCount(object, "stallMs", route.stallMs, message)
        || !jsontext::readCount(object, "closeAfterBytes", closeAfter, message)
        || !jsontext::readCount(object, "times", times, message))
        return fail(message);
    route.closeAfterBytes = closeAfter;
    route.remaining = times;

    // A large or deeply nested body without a large route file.
    Json::Int64 repeat = 1;
    if (!jsontext::readCount(object, "repeat", repeat, message))
        return fail(message);
    if (repeat != 1) {
        if (route.hasJson || route.body.empty())
            return fail("\"repeat\" needs a \"body\"");
        constexpr Json::Int64 kLargestBody = 256ll * 1024 * 1024;
        // Dividing the limit avoids an overflow in size times repeat, and the empty body refused
        // above can't lead to a division by zero. A 1000-byte body may repeat 268435 times; 268436
        // is refused.
        if (repeat > kLargestBody / static_cast<Json::Int64>(route.body.size()))
            return fail("\"repeat\" makes a body over 256 MiB");
        std::string whole;
        whole.reserve(route.body.size() * static_cast<size_t>(repeat));
        for (Json::Int64 i = 0; i < repeat; ++i)
            whole += route.body;
        route.body = std::move(whole);
    }

    if (object.isMember("echo")) {
        if (!object["echo"].isBool())
            return fail("\"echo\" must be true or false");
        route.echo = object["echo"].asBool();
    }

    if (object.isMember("reset")) {
        if (!object["reset"].isBool())
            return fail("\"reset\" must be true or false");
        route.reset = object["reset"].asBool();
    }

    if (object.isMember("private")) {
        if (!object["private"].isBool())
            return fail("\"private\" must be true or false");
        route.privateRoute = object["private"].asBool();
    }

    if (object.isMember("tally")) {
        // Tests the fields read above and not the keys, so an empty "body" or "echo": false is
        // accepted beside "tally".
        if (route.hasJson || !route.body.empty() || route.echo)
            return fail("\"tally\" makes the answer: give no \"json\", \"body\" or \"echo\" with it");
        VoteTally tally;
        if (!VoteTally::fromJson(object["tally"], tally, message))
            return fail(message);
        route.tally = std::move(tally);
        // Set after "contentType" was read, so it replaces one given in the route.
        route.contentType = "application/json";
    }

    if (object.isMember("query")) {
        const Json::Value &query = object["query"];
        if (!query.isObject())
            return fail("\"query\" must be an object of texts");
        for (const auto &name : query.getMemberNames()) {
            if (!query[name].isString() || name.empty())
                return fail("\"query\" must be an object of texts");
            route.query.emplace_back(name, query[name].asString());
        }
    }

    if (object.isMember("bodyHas")) {
        if (!object["bodyHas"].isObject())
            return fail("\"bodyHas\" must be an object");
        route.bodyHas = object["bodyHas"];
    }

    out = std::move(route);
    return true;
}

bool Route::matches(const std::string &requestMethod, const std::string &requestPath,
                    const std::multimap<std::string, std::string> &params, const std::string &body) const
{
    if (requestPath != path || remaining == 0)
        return false;
    for (const auto &wanted : query) {
        const auto range = params.equal_range(wanted.first);
        bool found = false;
        // A name can occur several times in the request and one equal value is enough: a wanted
        // a=2 matches a=1&a=2.
        for (auto it = range.first; it != range.second && !found; ++it)
            found = it->second == wanted.second;
        if (!found)
            return false;
    }
    // The request body is parsed only when there are members to compare; a null or empty "bodyHas"
    // sets no condition. Values must agree in type too, so 1 doesn't match "1".
    if (bodyHas.isObject() && !bodyHas.empty()) {
        const Json::Value sent = requestfacts::bodyValue(body);
        if (!sent.isObject())
            return false;
        for (const auto &name : bodyHas.getMemberNames()) {
            if (!sent.isMember(name) || !(sent[name] == bodyHas[name]))
                return false;
        }
    }
    return method == "*" || method == requestMethod || (method == "GET" && requestMethod == "HEAD");
}

bool Route::consume()
{
    if (remaining == 0)
        return false;
    // "times": 2 counts 2, 1, 0 and is then refused. The unlimited -1 is never counted down, so it
    // can't reach 0.
    if (remaining > 0)
        --remaining;
    return true;
}

} // namespace schoolsim
