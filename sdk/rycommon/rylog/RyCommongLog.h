#pragma once

#include "rycommon/IRyCommonLog.h"

#include <json/value.h>

#include <mutex>
#include <string>

namespace RYL {

// The common log over glog: files with the extension ".txt" (100 MB at most,
// written at once) in <log path>/<sub-folder>, every line also on standard
// error.
class RyCommongLog : public IRyCommonLog
{
public:
    RyCommongLog();
    ~RyCommongLog() override;

    void setLogPath(const char *folder) override;
    std::string getLogPath() override;
    void setSubFolder(const char *name) override;
    void setUploadUrl(const char *url) override;
    void setCommonInfo(const char *userId, const char *userName, const char *roomId, int appId, int role) override;
    bool init() override;
    bool isInited() override;
    void release() override;
    void writeLog(const char *text, int level) override;
    void writeKeyValueLog(const RyLogParams &record, int level) override;
    void uploadLog(const char *logText, const char *storeText) override;
    void reportKeyValueLog(const RyLogParams &record, int level) override;
    void reportLog(std::string text, int level) override;

    // The folder init() writes to (empty before a successful init).
    std::string logFolder();
    std::string uploadUrl();
    std::string logStoreUrl();
    Json::Value commonInfo();

    // Base folder used when no log path is set: the user's local
    // application-data folder followed by "/RYL".
    static std::string defaultBaseFolder();

private:
    void writeLine(const std::string &text, int level);

    std::mutex m_mutex;
    bool m_inited = false;
    std::string m_logPath;
    std::string m_subFolder;
    std::string m_uploadUrl;
    std::string m_logStoreUrl;
    std::string m_folder;
};

} // namespace RYL
