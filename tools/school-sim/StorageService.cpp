/*
 * Plays a storage service in memory: a client fetches a token, trades it for signed form fields,
 * posts a file with those fields and reads it back from the URL in the answer. serve() picks the
 * step by method and path, and returns false for other requests so that the server can go on to
 * its static files. Each step relies on state left by an earlier one: the current token, the
 * issued signatures, the stored files. configure() plants failures into that sequence. One mutex
 * guards the state, as requests arrive on several worker threads.
 */
#include "school-sim/StorageService.h"

#include "school-sim/JsonText.h"
#include "school-sim/Replies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace schoolsim {

namespace {
// A file name from the client as one harmless component of a storage key.
std::string safeName(const std::string &name)
{
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so that UTF-8 names keep their letters; "a/b.pdf" becomes
        // "a_b.pdf".
        out += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    if (out.empty() || out == "." || out == "..")
        return "file";
    return jsontext::validUtf8(out);
}

// Percent-encodes everything but unreserved characters and "/".
std::string encodePath(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // The byte must be unsigned, as a negative char would give a negative index into hex. A
        // space (0x20) becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// serve() sends these errors with HTTP status 200 as well, so a client has to look at errorCode,
// which is 0 on success.
Json::Value storageError(int code, const std::string &message)
{
    Json::Value answer;
    answer["errorCode"] = code;
    answer["message"] = message;
    return answer;
}

std::string fieldValue(const httplib::Request &request, const char *name)
{
    const auto it = request.files.find(name);
    return it == request.files.end() ? std::string() : it->second.content;
}
} // namespace

// The server calls this once its port is known, and leaves it out when it listens on every
// address.
void StorageService::setBaseUrl(const std::string &baseUrl)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_baseUrl = baseUrl;
}

// Takes no lock: signature() and upload() call it while holding m_mutex, which one thread cannot
// lock twice. A new caller must hold it too.
std::string StorageService::baseUrl(const httplib::Request &request) const
{
    if (!m_baseUrl.empty())
        return m_baseUrl;
    // Listening on every address: the address the client used is the one to hand out.
    const std::string host = request.get_header_value("Host");
    return "http://" + (host.empty() ? std::string("127.0.0.1") : host);
}

std::string StorageService::signatureOf(const std::string &key, const std::string &policy)
{
    // FNV-1a over key and policy: enough to tie the three fields together.
    std::uint64_t hash = 14695981039346656037ull;
    // The line break keeps the parts apart: without it, key "ab" with policy "c" would hash the
    // same text as "a" with "bc".
    for (const char c : key + '\n' + policy) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool StorageService::serve(const httplib::Request &request, httplib::Response &response)
{
    std::string tokenPath;
    {
        // This lock ends before the branches below, since the methods they call lock the same
        // mutex themselves.
        std::lock_guard<std::mutex> lock(m_mutex);
        tokenPath = m_tokenPath;
    }
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (get && request.path == tokenPath)
        replies::json(response, 200, token(request));
    else if (request.method == "POST" && request.path == kSignaturePath)
        replies::json(response, 200, signature(request));
    else if (request.method == "POST" && request.path == kUploadPath)
        replies::json(response, 200, upload(request));
    else if (get && request.path.rfind(kFilesPrefix, 0) == 0)
        return serveFile(request.path.substr(std::string(kFilesPrefix).size()), response);
    else
        return false;
    return true;
}

Json::Value StorageService::token(const httplib::Request &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value answer;
    answer["success"] = false;
    // A planned failure is used up before the credentials are looked at, so a request without them
    // counts as well.
    if (m_tokenFail > 0) {
        --m_tokenFail;
        answer["message"] = "token service failure";
        return answer;
    }
    for (const auto &name : m_requiredHeaders) {
        if (request.get_header_value(name).empty()) {
            answer["message"] = "no credentials";
            return answer;
        }
    }
    // Replaces the former token, so a client still using that one gets "token expired" from
    // signature(). With the count at 4, the next is "stoken-5".
    m_currentToken = "stoken-" + std::to_string(++m_tokenCount);
    answer["success"] = true;
    answer["data"]["token"] = m_currentToken;
    answer["data"]["businessKey"] = "bk-test";
    return answer;
}

Json::Value StorageService::signature(const httplib::Request &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This standing refusal comes first and leaves signatureFail untouched, so planned failures
    // remain for when it is lifted.
    if (m_rejectAllSignatures)
        return storageError(10002, "token expired");
    if (m_signatureFail > 0) {
        --m_signatureFail;
        return storageError(500, "signature service failure");
    }
    // The empty check is needed: after expireToken the current token is empty, and a request
    // without the header would otherwise compare equal to it.
    if (m_currentToken.empty() || request.get_header_value("X-Storage-Authorization") != m_currentToken)
        return storageError(10002, "token expired");

    Json::Value document;
    std::string error;
    if (!jsontext::parse(request.body, document, error) || !document.isObject())
        return storageError(400, "the body must be a JSON object");
    const Json::Value &files = document["uploadFiles"];
    if (!files.isArray() || files.empty())
        return storageError(400, "\"uploadFiles\" must be a non-empty array");
    // All entries are checked before the first signature is issued, so one bad entry refuses the
    // whole request and leaves nothing behind.
    for (const auto &file : files) {
        if (!file.isObject() || !file["fileNameOrSuffix"].isString() || file["fileNameOrSuffix"].asString().empty())
            return storageError(400, "every upload file needs a \"fileNameOrSuffix\"");
    }

    Json::Value body(Json::arrayValue);
    for (const auto &file : files) {
        // The number keeps files of the same name apart. With the count at 6, "a/b.pdf" gets the
        // key "uploads/7/a_b.pdf" and the policy "policy-7".
        const std::int64_t seq = ++m_signatureCount;
        Signature issued;
        issued.key = "uploads/" + std::to_string(seq) + "/" + safeName(file["fileNameOrSuffix"].asString());
        issued.policy = "policy-" + std::to_string(seq);
        const std::string signatureText = signatureOf(issued.key, issued.policy);

        Json::Value fields(Json::arrayValue);
        const auto field = [&fields](const std::string &key, const std::string &value) {
            Json::Value entry;
            entry["key"] = key;
            entry["value"] = value;
            fields.append(entry);
        };
        field("key", issued.key);
        field("policy", issued.policy);
        field("signature", signatureText);
        // upload() looks the pair up by this text and does not ask for the token again, so a
        // signature outlives the token it was issued under.
        m_signatures[signatureText] = issued;

        Json::Value info;
        info["uploadInfo"]["url"] = baseUrl(request) + kUploadPath;
        info["uploadInfo"]["bodyArrs"] = fields;
        body.append(info);
    }
    Json::Value answer;
    answer["errorCode"] = 0;
    answer["body"] = body;
    return answer;
}

Json::Value StorageService::upload(const httplib::Request &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_uploadFail > 0) {
        --m_uploadFail;
        return storageError(500, "upload service failure");
    }
    if (!request.is_multipart_form_data())
        return storageError(400, "multipart/form-data expected");

    const std::string key = fieldValue(request, "key");
    const auto issued = m_signatures.find(fieldValue(request, "signature"));
    if (issued == m_signatures.end() || issued->second.key != key
        || issued->second.policy != fieldValue(request, "policy"))
        return storageError(403, "bad signature");
    const auto filePart = request.files.find("file");
    if (filePart == request.files.end() || filePart->second.filename.empty())
        return storageError(400, "file part missing");
    // A signature serves one upload. It is taken only after every check has passed, so a request
    // that lacked its file part can be repeated with the same fields.
    m_signatures.erase(issued);

    StoredFile stored;
    stored.key = key;
    stored.filename = jsontext::validUtf8(filePart->second.filename);
    stored.contentType = filePart->second.content_type;
    stored.bytes = filePart->second.content;
    // Only the URL is encoded, the stored key stays plain; httplib decodes request paths, so
    // serveFile() can compare keys directly.
    stored.url = baseUrl(request) + kFilesPrefix + encodePath(key);
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->key == key) {
            // The break is needed, as erase() makes the iterator invalid; one match is enough,
            // since this loop keeps keys unique.
            m_files.erase(it);
            break;
        }
    }
    m_files.push_back(stored);

    Json::Value answer;
    answer["errorCode"] = 0;
    answer["body"]["url"] = stored.url;
    return answer;
}

bool StorageService::serveFile(const std::string &key, httplib::Response &response) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &file : m_files) {
        if (file.key == key) {
            response.status = 200;
            response.set_content(file.bytes,
                                 file.contentType.empty() ? std::string("application/octet-stream") : file.contentType);
            return true;
        }
    }
    // Still returns true: a path under the prefix belongs to this service even when its key is
    // unknown, so the static files are not tried.
    replies::failure(response, 404, "no such stored file");
    return true;
}

bool StorageService::configure(const Json::Value &config, std::string &error)
{
    if (!config.isObject()) {
        error = "the storage configuration must be a JSON object";
        return false;
    }
    static const char *const known[] = {"tokenPath",     "requiredHeaders", "tokenFail",          "expireToken",
                                        "signatureFail", "uploadFail",      "rejectAllSignatures"};
    for (const auto &name : config.getMemberNames()) {
        if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
            error = "unknown storage setting \"" + name + "\"";
            return false;
        }
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // Changes go to copies that are assigned together at the end, so that an error in one setting
    // leaves all of them as they were.
    std::string tokenPath = m_tokenPath;
    std::vector<std::string> requiredHeaders = m_requiredHeaders;
    std::int64_t tokenFail = m_tokenFail, signatureFail = m_signatureFail, uploadFail = m_uploadFail;
    bool rejectAll = m_rejectAllSignatures;
    bool expire = false;

    if (config.isMember("tokenPath")) {
        const Json::Value &path = config["tokenPath"];
        if (!path.isString() || path.asString().empty() || path.asString().front() != '/') {
            error = "\"tokenPath\" must be a path beginning with \"/\"";
            return false;
        }
        tokenPath = path.asString();
    }
    if (config.isMember("requiredHeaders")) {
        const Json::Value &names = config["requiredHeaders"];
        if (!names.isArray()) {
            error = "\"requiredHeaders\" must be an array of header names";
            return false;
        }
        requiredHeaders.clear();
        for (const auto &name : names) {
            if (!name.isString()) {
                error = "\"requiredHeaders\" must be an array of header names";
                return false;
            }
            requiredHeaders.push_back(name.asString());
        }
    }
    // Types are checked first, because asBool() would also convert numbers.
    for (const char *flag : {"expireToken", "rejectAllSignatures"}) {
        if (config.isMember(flag) && !config[flag].isBool()) {
            error = std::string("\"") + flag + "\" must be true or false";
            return false;
        }
    }
    // expireToken acts once, on the token of the moment, while rejectAllSignatures stays in force
    // until a later call changes it.
    expire = config.get("expireToken", false).asBool();
    rejectAll = config.get("rejectAllSignatures", rejectAll).asBool();
    if (!jsontext::readCount(config, "tokenFail", tokenFail, error)
        || !jsontext::readCount(config, "signatureFail", signatureFail, error)
        || !jsontext::readCount(config, "uploadFail", uploadFail, error))
        return false;

    m_tokenPath = tokenPath;
    m_requiredHeaders = requiredHeaders;
    m_tokenFail = tokenFail;
    m_signatureFail = signatureFail;
    m_uploadFail = uploadFail;
    m_rejectAllSignatures = rejectAll;
    if (expire)
        m_currentToken.clear();
    return true;
}

Json::Value StorageService::uploads() const
{
    Json::Value list(Json::arrayValue);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries come in the order of upload and give the size in place of the bytes.
    for (const auto &file : m_files) {
        Json::Value entry;
        entry["key"] = file.key;
        entry["filename"] = file.filename;
        entry["size"] = static_cast<Json::UInt64>(file.bytes.size());
        entry["url"] = file.url;
        list.append(entry);
    }
    return list;
}

} // namespace schoolsim
