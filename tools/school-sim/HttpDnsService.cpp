/*
 * Answers signed host lookups over HTTP, with outcomes that a test sets beforehand. serveControl()
 * parses a JSON body and hands it to configure(), which checks and stores it; serve() then answers
 * from the stored settings. Both sides hold m_mutex while they touch those settings, so a lookup
 * sees a configuration whole or not at all. serve() returns false, with the response untouched,
 * for a request that is not its own; true means that the response is filled, be it with an error.
 */
#include "school-sim/HttpDnsService.h"

#include "school-sim/JsonText.h"
#include "school-sim/Replies.h"

#include <openssl/evp.h>

#include <ctime>

namespace schoolsim {

namespace {
// Addresses handed out for a host without a configured answer: the local
// machine, where this server listens.
const std::vector<std::string> kDefaultAnswer{"127.0.0.1"};

void signatureError(httplib::Response &response, const char *code)
{
    Json::Value answer;
    answer["code"] = code;
    replies::json(response, 403, answer);
}
} // namespace

bool HttpDnsService::claimsControl(const std::string &path)
{
    return path == kControlPath;
}

std::string HttpDnsService::md5Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Each byte gives its high four bits first, then its low four: 0x3f becomes "3f". The 16 bytes
    // of an MD5 make 32 characters, in lower case, which matters because serve() compares the
    // signature exactly.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

void HttpDnsService::serveControl(const httplib::Request &request, httplib::Response &response)
{
    Json::Value answer;
    Json::Value config;
    std::string error;
    if (request.method != "POST") {
        answer["ok"] = false;
        answer["message"] = "use POST";
        return replies::json(response, 405, answer);
    }
    // configure() runs only when the body parsed, and whichever of the two fails leaves its reason
    // in `error`.
    if (!jsontext::parse(request.body, config, error) || !configure(config, error)) {
        answer["ok"] = false;
        answer["message"] = error;
        return replies::json(response, 400, answer);
    }
    answer["ok"] = true;
    replies::json(response, 200, answer);
}

bool HttpDnsService::configure(const Json::Value &config, std::string &error)
{
    if (!config.isObject()) {
        error = "expected an object";
        return false;
    }
    // Refusing unknown keys makes a misspelt one show up as a 400 instead of being ignored.
    for (const auto &name : config.getMemberNames()) {
        if (name != "secret" && name != "account" && name != "answers" && name != "fail" && name != "malformed"
            && name != "empty") {
            error = "unknown key " + name;
            return false;
        }
    }
    for (const char *key : {"secret", "account"})
        if (config.isMember(key) && !config[key].isString()) {
            error = std::string(key) + " must be a string";
            return false;
        }
    for (const char *key : {"malformed", "empty"})
        if (config.isMember(key) && !config[key].isBool()) {
            error = std::string(key) + " must be true or false";
            return false;
        }
    // Gathered in a local map, so that a bad address further on leaves the answers in use as they
    // are.
    std::map<std::string, std::vector<std::string>> answers;
    const bool hasAnswers = config.isMember("answers");
    if (hasAnswers) {
        const Json::Value &given = config["answers"];
        if (!given.isObject()) {
            error = "answers must be an object";
            return false;
        }
        for (const auto &host : given.getMemberNames()) {
            if (!given[host].isArray()) {
                error = "answers of " + host + " must be an array";
                return false;
            }
            for (const auto &ip : given[host]) {
                if (!ip.isString()) {
                    error = "addresses must be strings";
                    return false;
                }
                answers[host].push_back(ip.asString());
            }
        }
    }
    Json::Int64 fail = -1;
    if (!jsontext::readCount(config, "fail", fail, error))
        return false;

    // Nothing below can refuse the configuration, so it is applied in full or not at all. A key
    // that was left out keeps its earlier value, while "answers" replaces the whole map rather
    // than adding hosts to it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (config.isMember("secret"))
        m_secret = config["secret"].asString();
    if (config.isMember("account"))
        m_account = config["account"].asString();
    if (hasAnswers)
        m_answers = std::move(answers);
    if (config.isMember("fail"))
        m_fail = fail;
    if (config.isMember("malformed"))
        m_malformed = config["malformed"].asBool();
    if (config.isMember("empty"))
        m_empty = config["empty"].asBool();
    return true;
}

bool HttpDnsService::serve(const httplib::Request &request, httplib::Response &response)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The account is part of the path, so with the account "100" only "/100/sign_d" is served. It
    // can change at run time, which is why the lock is taken before this test.
    if (request.path != "/" + m_account + "/sign_d" || (request.method != "GET" && request.method != "HEAD"))
        return false;
    // Counts down before the signature is looked at, so a badly signed request uses up a failure
    // too. With "fail" at 2, the next two lookups get 503 and the third is handled normally.
    if (m_fail > 0) {
        --m_fail;
        response.status = 503;
        response.set_content("service unavailable", "text/plain");
        return true;
    }
    const std::string host = request.get_param_value("host");
    const std::string t = request.get_param_value("t");
    const std::string s = request.get_param_value("s");
    // The signature is the MD5 of host, secret and t joined by hyphens: host "a.example", secret
    // "k" and t "1700000000" hash "a.example-k-1700000000". As t is part of the text, another
    // expiry time needs another signature.
    if (host.empty() || t.empty() || s != md5Hex(host + "-" + m_secret + "-" + t)) {
        signatureError(response, "InvalidSignature");
        return true;
    }
    char *end = nullptr;
    const long long expires = std::strtoll(t.c_str(), &end, 10);
    // t is the last second, in Unix time, at which the request is valid; a t equal to the current
    // second still passes. Text that is no number or has a tail, such as "12x", is refused with
    // the same code.
    if (end == t.c_str() || *end != '\0' || expires < static_cast<long long>(std::time(nullptr))) {
        signatureError(response, "SignatureExpired");
        return true;
    }
    // Reached only by a request that is signed and in time. The body breaks off inside a string,
    // so the client gets status 200 with JSON that cannot be parsed.
    if (m_malformed) {
        response.status = 200;
        response.set_content("{\"host\": [\"not", "application/json");
        return true;
    }
    Json::Value answer;
    answer["host"] = host;
    answer["client_ip"] = request.remote_addr;
    answer["ttl"] = 60;
    answer["origin_ttl"] = 60;
    // Set as an array up front, so that with m_empty the client reads [] rather than finding the
    // key missing.
    answer["ips"] = Json::Value(Json::arrayValue);
    if (!m_empty) {
        const auto found = m_answers.find(host);
        for (const auto &ip : found != m_answers.end() ? found->second : kDefaultAnswer)
            answer["ips"].append(ip);
    }
    replies::json(response, 200, answer);
    return true;
}

} // namespace schoolsim
