#pragma once

#include <httplib.h>
#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace schoolsim {

// The HTTP-DNS service of the SDK: GET /<account>/sign_d?host=H&t=T&s=S&sid=I
// answers {"host", "client_ip", "ttl", "origin_ttl", "ips"} when S is the MD5
// of "H-<secret>-T" (lower-case hex) and T is not in the past; otherwise
// 403 {"code": "InvalidSignature" | "SignatureExpired"}.
// POST /__sim/httpdns steers it (see README).
class HttpDnsService
{
public:
    static constexpr const char *kControlPath = "/__sim/httpdns";
    static constexpr const char *kDefaultAccount = "172839";
    static constexpr const char *kDefaultSecret = "6f1d3c9a2b7e4f8051a6c3d9e2b74a10";

    // True for the control path.
    static bool claimsControl(const std::string &path);
    void serveControl(const httplib::Request &request, httplib::Response &response);
    // Answers the request when it is an HTTP-DNS query; false otherwise.
    bool serve(const httplib::Request &request, httplib::Response &response);

    static std::string md5Hex(const std::string &text);

private:
    bool configure(const Json::Value &config, std::string &error);

    std::mutex m_mutex;
    std::string m_account = kDefaultAccount;
    std::string m_secret = kDefaultSecret;
    std::map<std::string, std::vector<std::string>> m_answers; // host -> addresses
    std::int64_t m_fail = 0;
    bool m_malformed = false;
    bool m_empty = false;
};

} // namespace schoolsim
