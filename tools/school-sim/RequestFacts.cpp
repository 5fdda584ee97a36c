/*
 * Turns the parts of an httplib request into JSON values. Names and texts pass through
 * jsontext::validUtf8, so they can be written out as JSON whatever bytes arrived. The functions
 * are independent and keep no state; queryObject takes the text that rawQuery cuts from the
 * target.
 */
#include "school-sim/RequestFacts.h"

#include "school-sim/JsonText.h"

#include <algorithm>
#include <cctype>

namespace schoolsim {
namespace requestfacts {

std::string rawQuery(const httplib::Request &request)
{
    const auto mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

Json::Value queryObject(const std::string &rawQuery)
{
    Json::Value object(Json::objectValue);
    httplib::Params params;
    httplib::detail::parse_query_text(rawQuery, params);
    for (const auto &param : params) {
        const std::string name = jsontext::validUtf8(param.first);
        // Tested on the repaired name, so two names that differ only in invalid bytes, such as FF
        // and FE, also count as repeated.
        if (!object.isMember(name))
            object[name] = jsontext::validUtf8(param.second);
    }
    return object;
}

namespace {
// Headers that httplib adds to the request itself; the client never sent them.
bool addedByServer(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

Json::Value headerObject(const httplib::Request &request)
{
    Json::Value object(Json::objectValue);
    for (const auto &header : request.headers) {
        if (addedByServer(header.first))
            continue;
        const std::string name = jsontext::validUtf8(lowerCase(header.first));
        const std::string value = jsontext::validUtf8(header.second);
        // Two headers "X-A: 1" and "x-a: 2" end as "x-a" with the value "1, 2".
        if (object.isMember(name))
            object[name] = object[name].asString() + ", " + value;
        else
            object[name] = value;
    }
    return object;
}

Json::Value bodyValue(const std::string &body)
{
    Json::Value parsed;
    std::string error;
    // Any JSON value counts, not just objects and arrays: the body 42 gives a number. An empty
    // body skips the parser and gives an empty string.
    if (!body.empty() && jsontext::parse(body, parsed, error))
        return parsed;
    return jsontext::validUtf8(body);
}

Json::Value formObject(const httplib::Request &request)
{
    Json::Value object(Json::objectValue);
    for (const auto &part : request.files) {
        // Plain assignment means that the last of several fields with one name wins, unlike in
        // queryObject.
        if (part.second.filename.empty())
            object[jsontext::validUtf8(part.first)] = jsontext::validUtf8(part.second.content);
    }
    return object;
}

Json::Value fileList(const httplib::Request &request)
{
    Json::Value list(Json::arrayValue);
    for (const auto &part : request.files) {
        if (part.second.filename.empty())
            continue;
        Json::Value file;
        file["name"] = jsontext::validUtf8(part.first);
        file["filename"] = jsontext::validUtf8(part.second.filename);
        // The byte count of the content as received; the content itself is not copied into the
        // list.
        file["size"] = static_cast<Json::UInt64>(part.second.content.size());
        file["contentType"] = jsontext::validUtf8(part.second.content_type);
        list.append(file);
    }
    return list;
}

} // namespace requestfacts
} // namespace schoolsim
