#include "school-sim/RequestRecorder.h"

#include "school-sim/JsonText.h"
#include "school-sim/RequestFacts.h"

namespace schoolsim {

void RequestRecorder::record(const httplib::Request &request)
{
    Json::Value entry;
    entry["method"] = request.method;
    entry["path"] = jsontext::validUtf8(request.path);
    const std::string rawQuery = requestfacts::rawQuery(request);
    entry["rawQuery"] = jsontext::validUtf8(rawQuery);
    entry["query"] = requestfacts::queryObject(rawQuery);
    entry["headers"] = requestfacts::headerObject(request);
    // httplib parses a multipart body into its parts and leaves the body empty.
    if (request.body.size() > kMaxBodyBytes) {
        entry["body"] = jsontext::validUtf8(request.body.substr(0, kMaxBodyBytes));
        entry["bodyBytes"] = static_cast<Json::UInt64>(request.body.size());
        entry["bodyCut"] = true;
    } else {
        entry["body"] = jsontext::validUtf8(request.body);
    }
    if (request.is_multipart_form_data()) {
        entry["form"] = requestfacts::formObject(request);
        entry["files"] = requestfacts::fileList(request);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    entry["seq"] = static_cast<Json::Int64>(++m_lastSeq);
    m_requests.push_back(std::move(entry));
}

Json::Value RequestRecorder::list(const std::optional<std::string> &path, std::size_t maxBody) const
{
    Json::Value array(Json::arrayValue);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_requests) {
        if (path && entry["path"].asString() != *path)
            continue;
        const Json::Value &body = entry["body"];
        if (body.isString() && body.asString().size() > maxBody) {
            Json::Value shortened = entry;
            shortened["body"] = std::string();
            shortened["bodyCut"] = true;
            array.append(std::move(shortened));
        } else {
            array.append(entry);
        }
    }
    return array;
}

void RequestRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace schoolsim
