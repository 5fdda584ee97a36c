/*
 * Keeps a bounded log of received requests as JSON entries and lists them back, oldest first.
 * record builds and measures an entry before it takes the mutex, then numbers it, appends it and
 * drops the oldest entries beyond the limits. list uses those stored measures to shorten entries
 * and to bound the size of its answer without writing the JSON again. m_keptBytes must equal the
 * sum of held() over the queue, so every change to the queue adjusts it too.
 */
#include "school-sim/RequestRecorder.h"

#include "school-sim/JsonText.h"
#include "school-sim/RequestFacts.h"

namespace schoolsim {

namespace {

// Keeps the first maxMembers members of entry[key] (an object or an array)
// and marks the entry when there were more.
void capMembers(Json::Value &entry, const char *key, std::size_t maxMembers)
{
    Json::Value &members = entry[key];
    if (members.size() <= maxMembers)
        return;
    Json::Value kept(members.type());
    if (members.isArray()) {
        for (Json::ArrayIndex i = 0; i < maxMembers; ++i)
            kept.append(std::move(members[i]));
    } else {
        std::size_t count = 0;
        // jsoncpp keeps object members sorted by name, so the ones kept are the first by name, not
        // by arrival.
        for (auto it = members.begin(); it != members.end() && count < maxMembers; ++it, ++count)
            kept[it.name()] = std::move(*it);
    }
    members.swap(kept);
    entry[std::string(key) + "Cut"] = true;
}

// The values in a JSON tree, itself included.
std::size_t valueCount(const Json::Value &value)
{
    // For {"a":[1,2]} this gives 4: the object, the array and two numbers.
    std::size_t count = 1;
    if (value.isArray() || value.isObject()) {
        for (const Json::Value &member : value)
            count += valueCount(member);
    }
    return count;
}

} // namespace

RequestRecorder::RequestRecorder(std::size_t maxKept, std::size_t maxKeptBytes, std::size_t maxListBytes)
    : m_maxKept(maxKept)
    , m_maxKeptBytes(maxKeptBytes)
    , m_maxListBytes(maxListBytes)
{
}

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
        // The cut can fall inside a UTF-8 sequence; validUtf8 then turns the bytes left over into
        // U+FFFD. bodyBytes keeps the full size.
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
    for (const char *key : {"query", "headers", "form", "files"}) {
        if (entry.isMember(key))
            capMembers(entry, key, kMaxMembers);
    }

    Kept kept;
    // Measured as JSON text, quotes and escapes included: the body abc counts as 5.
    kept.bodyText = jsontext::compact(entry["body"]).size();
    kept.otherText = jsontext::compact(entry).size() - kept.bodyText;
    // The extra one stands for "seq", which is added only under the lock.
    kept.values = valueCount(entry) + 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Numbering and appending under one lock keeps the queue in rising seq order.
    const Json::Int64 seq = ++m_lastSeq;
    // For seq 12 the text grows by 9 bytes: 7 for the comma, the quoted name and the colon, and 2
    // for the digits.
    entry["seq"] = seq;
    // The member's text: a comma, "seq", a colon and the number.
    kept.otherText += 7 + std::to_string(seq).size();
    kept.entry = std::move(entry);
    m_keptBytes += kept.held();
    m_requests.push_back(std::move(kept));
    // The newest entry stays even if it alone exceeds the byte limit.
    while (m_requests.size() > 1 && (m_requests.size() > m_maxKept || m_keptBytes > m_maxKeptBytes)) {
        m_keptBytes -= m_requests.front().held();
        m_requests.pop_front();
    }
}

Json::Value RequestRecorder::list(const std::optional<std::string> &path, std::size_t maxBody, std::int64_t since,
                                  std::size_t limit) const
{
    Json::Value array(Json::arrayValue);
    std::size_t answerBytes = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Kept &kept : m_requests) {
        const Json::Value &entry = kept.entry;
        if (array.size() >= limit)
            break;
        // since is exclusive, so a caller can pass the last seq it has seen to get what followed.
        if (entry["seq"].asInt64() <= since || (path && entry["path"].asString() != *path))
            continue;
        // What this entry's copy holds (at most its whole entry's).
        answerBytes += kept.held();
        // The first match is returned whatever its size; otherwise a caller paging with since
        // could never get past a large entry.
        if (!array.empty() && answerBytes > m_maxListBytes)
            break;
        // When the parts besides the body are too long, emptying the body would not help, so only
        // the identifying members are returned.
        if (kept.otherText > maxBody) {
            Json::Value brief(Json::objectValue);
            for (const char *key : {"seq", "method", "path"})
                brief[key] = entry[key];
            brief["bodyCut"] = true;
            brief["cut"] = true;
            array.append(std::move(brief));
        } else if (kept.bodyText > maxBody) {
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

std::size_t RequestRecorder::heldBytes(const Json::Value &entry)
{
    // An estimate: the length of the compact text plus a fixed kValueBytes for each value in the
    // tree, so many tiny values weigh more than one long string.
    return jsontext::compact(entry).size() + valueCount(entry) * kValueBytes;
}

void RequestRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
    m_keptBytes = 0;
}

} // namespace schoolsim
