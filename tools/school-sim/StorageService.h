#pragma once

#include <httplib.h>
#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace schoolsim {

// The school's file storage: a token service, upload signatures and a
// multipart upload that keeps the files in memory. Its behaviour can be
// turned for tests (failures, an expired token) through configure().
class StorageService
{
public:
    static constexpr const char *kSignaturePath = "/api/upload/post/signature";
    static constexpr const char *kUploadPath = "/storage/upload";
    static constexpr const char *kFilesPrefix = "/storage/files/";

    // Base of the URLs handed out, "http://<host>:<port>".
    void setBaseUrl(const std::string &baseUrl);

    // Answers the request when it is one of the storage paths; false otherwise.
    bool serve(const httplib::Request &request, httplib::Response &response);

    // Merges {"tokenPath", "requiredHeaders", "tokenFail", "expireToken",
    // "signatureFail", "uploadFail", "rejectAllSignatures"} into the
    // configuration; nothing changes when one of them is invalid.
    bool configure(const Json::Value &config, std::string &error);
    // [{"key", "filename", "size", "url"}] of the stored files.
    Json::Value uploads() const;

private:
    struct Signature
    {
        std::string key;
        std::string policy;
    };
    struct StoredFile
    {
        std::string key;
        std::string filename;
        std::string contentType;
        std::string bytes;
        std::string url;
    };

    Json::Value token(const httplib::Request &request);
    Json::Value signature(const httplib::Request &request);
    Json::Value upload(const httplib::Request &request);
    bool serveFile(const std::string &key, httplib::Response &response) const;
    std::string baseUrl(const httplib::Request &request) const;
    static std::string signatureOf(const std::string &key, const std::string &policy);

    mutable std::mutex m_mutex;
    std::string m_baseUrl;
    std::string m_tokenPath = "/tav/teacher/tool/storage/token";
    std::vector<std::string> m_requiredHeaders{"token"};
    std::int64_t m_tokenFail = 0;
    std::int64_t m_signatureFail = 0;
    std::int64_t m_uploadFail = 0;
    bool m_rejectAllSignatures = false;
    std::int64_t m_tokenCount = 0;
    std::string m_currentToken; // empty: no valid token
    std::int64_t m_signatureCount = 0;
    std::map<std::string, Signature> m_signatures; // issued and not yet used, by signature text
    std::vector<StoredFile> m_files;               // in upload order; a key stored again replaces its file
};

} // namespace schoolsim
