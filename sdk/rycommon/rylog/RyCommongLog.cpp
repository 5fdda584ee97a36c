/*
 * Writes masked log lines through glog to per-severity files and to standard error. The path and
 * sub-folder are set first; init() then makes the folder and points glog at it, and release()
 * flushes and detaches the files so that init() can run again. Plain text and key-value records
 * are both filtered by level, masked and handed to writeLine, which takes no lock. One mutex
 * guards an instance's settings, while a second one guards the common info, which all instances
 * share.
 */
#include "rycommon/rylog/RyCommongLog.h"
#include "rycommon/rylog/LogValueText.h"

#include "rycommon/LogMask.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsOs.h"
#include "rycommon/UtilsString.h"

#include <glog/logging.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RYL {

namespace {
constexpr const char *kBuiltInUploadUrl = "https://log.kwo.example/log/multi/ryl_fe_v2?strict=false";
constexpr const char *kBuiltInStoreUrl =
    "https://kwo-client-log.cn-beijing.log.kwo.example/logstores/client-log-logstore/track?APIVersion=0.6.0&key=value";
constexpr const char *kProgramName = "morvane";

std::mutex g_commonInfoMutex;
Json::Value g_commonInfo(Json::objectValue);

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one folder level (missing parents are not created), readable by
// the user only: the logs describe the user's lessons.
bool makeFolder(const std::string &path)
{
    if (isFolder(path))
        return true;
    // Another thread or process may create the folder between the check and mkdir, so EEXIST on a
    // real folder still counts as success.
    return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && isFolder(path));
}

bool makeFolders(const std::string &path)
{
    // The search starts at 1 to skip the leading slash: "/a/b/c" makes "/a", then "/a/b", then the
    // full path. Results for parents are ignored, because a missing parent makes the last call
    // fail anyway.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        makeFolder(path.substr(0, pos));
    return makeFolder(path);
}

// "<folder>/morvane.<host>.<user>.log.<SEVERITY>.", the start of the file
// names glog gives; it appends the date, time, process id and ".txt".
std::string fileBase(const std::string &folder, int severity)
{
    // The zero fill and the size less one keep the name terminated even when gethostname cuts it
    // short.
    char host[256] = {0};
    if (::gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof(host), "(unknown)");
    std::string user = "invalid-user";
    // getpwuid returns static storage that a later call may overwrite, so the name is copied at
    // once.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        user = pw->pw_name;
    return folder + "/" + kProgramName + "." + host + "." + user + ".log." + google::LogSeverityNames[severity] + ".";
}

bool holdsText(const std::string &text)
{
    return text.find_first_not_of('\0') != std::string::npos;
}

std::string programFileName()
{
    const std::string path = RyCommonConfig::programPath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

IRyCommonLog::IRyCommonLog() = default;
IRyCommonLog::IRyCommonLog(const IRyCommonLog &) = default;
IRyCommonLog &IRyCommonLog::operator=(const IRyCommonLog &) = default;
IRyCommonLog::~IRyCommonLog() = default;

RyCommongLog::RyCommongLog()
    : m_uploadUrl(kBuiltInUploadUrl)
    , m_logStoreUrl(kBuiltInStoreUrl)
{
    // Gives the shared info all its keys before a user is known. It runs before m_mutex is taken
    // and uses only the other mutex.
    setCommonInfo("", "", "", 0, 0);
    const std::string upload = RyCommonConfig::urlValue("Logfile", "Host");
    const std::string store = RyCommonConfig::urlValue("Logfile", "StoreUrl");
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty configured address keeps the built-in one.
    if (!upload.empty())
        m_uploadUrl = upload;
    if (!store.empty())
        m_logStoreUrl = store;
}

RyCommongLog::~RyCommongLog() = default;

void RyCommongLog::setLogPath(const char *folder)
{
    // Only init() reads the path, so a change made while the log runs waits for release() and the
    // next init(). Null clears it and brings back the default folder.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logPath = folder ? folder : "";
}

std::string RyCommongLog::getLogPath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logPath;
}

void RyCommongLog::setSubFolder(const char *name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subFolder = name ? name : "";
}

void RyCommongLog::setUploadUrl(const char *url)
{
    // Null leaves the address empty; it does not restore the built-in one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uploadUrl = url ? url : "";
}

void RyCommongLog::setCommonInfo(const char *userId, const char *userName, const char *roomId, int appId, int role)
{
    // The record is built before the lock is taken and then replaced as a whole, so a reader gets
    // either the old or the new info and never waits for the system lookups.
    Json::Value info(Json::objectValue);
    info["UID"] = UtilsString::UTF8ToAnsi(userId ? userId : "");
    info["UNAME"] = UtilsString::UTF8ToAnsi(userName ? userName : "");
    info["RID"] = UtilsString::UTF8ToAnsi(roomId ? roomId : "");
    info["SDT"] = "14";
    info["SDV"] = "4.4.1.3";
    info["OT"] = UtilsOs::getSystem();
    info["OV"] = UtilsOs::getSystemVersion();
    info["DI"] = UtilsOs::getMachineId();
    info["DV"] = UtilsOs::getCPUName();
    info["AID"] = std::to_string(appId);
    info["RO"] = std::to_string(role);
    info["AN"] = programFileName();
    info["AV"] = "";
    std::lock_guard<std::mutex> lock(g_commonInfoMutex);
    g_commonInfo = info;
}

Json::Value RyCommongLog::commonInfo()
{
    std::lock_guard<std::mutex> lock(g_commonInfoMutex);
    return g_commonInfo;
}

std::string RyCommongLog::defaultBaseFolder()
{
    std::string base;
    // A variable that is set but empty counts as unset, so the search moves on to HOME and finally
    // to /tmp.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char *home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/RYL";
}

bool RyCommongLog::init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second call keeps the running folder, even if the path or sub-folder has changed since.
    if (m_inited)
        return true;
    std::string folder;
    if (holdsText(m_logPath)) {
        // A path set by the caller must already exist: only the sub-folder below it is created,
        // and init() fails if the parent is missing.
        folder = m_logPath;
    } else {
        folder = defaultBaseFolder();
        // The user's data folder itself may not exist yet on a fresh account.
        if (!makeFolders(folder))
            return false;
    }
    // "/logs//" becomes "/logs", so the joined path has no doubled slash; a lone "/" is left as it
    // is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/" + (m_subFolder.empty() ? std::string(kProgramName) : m_subFolder);
    if (!makeFolder(folder))
        return false;

    FLAGS_stderrthreshold = google::GLOG_INFO;
    FLAGS_colorlogtostderr = true;
    // Zero seconds of buffering, so lines reach the file without waiting and survive a crash.
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_log_prefix = true;
    FLAGS_log_dir = folder;
    FLAGS_logfile_mode = 0600;
    google::SetLogFilenameExtension(".txt");
    // InitGoogleLogging aborts when it is called twice in a process. The check covers an init()
    // after release() and a host that has already started glog.
    if (!google::IsGoogleLoggingInitialized())
        google::InitGoogleLogging(kProgramName);
    // glog's own file names, in the chosen folder. Files are switched by
    // destination rather than by shutting glog down, so that threads that
    // write at the same moment never meet a half-torn-down logger.
    for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity)
        google::SetLogDestination(severity, fileBase(folder, severity).c_str());
    // Set only after every step has worked, so a failed init() leaves the log closed and may be
    // tried again.
    m_folder = folder;
    m_inited = true;
    return true;
}

bool RyCommongLog::isInited()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inited;
}

void RyCommongLog::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_inited)
        return;
    // Must come before the destinations are emptied, or the line would miss the file. Calling it
    // with m_mutex held works because writeLine does not lock.
    writeLine("RyCommonLog release", 3);
    google::FlushLogFiles(google::GLOG_INFO);
    // An empty destination closes the file and writes no more files.
    for (int severity = google::GLOG_INFO; severity < google::NUM_SEVERITIES; ++severity)
        google::SetLogDestination(severity, "");
    m_inited = false;
    m_folder.clear();
}

std::string RyCommongLog::logFolder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folder;
}

std::string RyCommongLog::uploadUrl()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uploadUrl;
}

std::string RyCommongLog::logStoreUrl()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logStoreUrl;
}

void RyCommongLog::writeLine(const std::string &text, int level)
{
    google::LogSeverity severity;
    // Levels 3, 4 and 5 map to info, warning and error; others are dropped. Glog's fatal severity
    // is not reachable from here, since it would end the process.
    switch (level) {
    case 3:
        severity = google::GLOG_INFO;
        break;
    case 4:
        severity = google::GLOG_WARNING;
        break;
    case 5:
        severity = google::GLOG_ERROR;
        break;
    default:
        return;
    }
    // The temporary sends its line when it is destroyed at the end of this statement. The file and
    // line it records are those of this call, not of the code that asked for the log.
    google::LogMessage(__FILE__, __LINE__, severity).stream() << text;
}

void RyCommongLog::writeLog(const char *text, int level)
{
    // Checked here as well as in writeLine, so that a dropped level costs no masking.
    if (level < 3 || level > 5)
        return;
    writeLine(LogMask::maskText(text ? text : ""), level);
}

void RyCommongLog::writeKeyValueLog(const RyLogParams &record, int level)
{
    if (level < 3 || level > 5)
        return;
    // Masking comes before escaping, so the mask sees the key and value as they were added. A pair
    // "EV", "init" that the mask leaves alone becomes "[EV=init]".
    std::string line;
    for (const auto &pair : record.pairs())
        line += "[" + LogValueText::ofKey(pair.first) + "=" + LogValueText::of(LogMask::value(pair.first, pair.second))
                + "]";
    writeLine(line, level);
}

void RyCommongLog::uploadLog(const char *, const char *) {}

void RyCommongLog::reportKeyValueLog(const RyLogParams &, int) {}

void RyCommongLog::reportLog(std::string, int) {}

} // namespace RYL

RYL::IRyCommonLog *getRyCommonLogInstance()
{
    // Created on the first call, which C++ makes thread-safe, and never deleted, so code that runs
    // during process exit can still log. Callers must not delete it.
    static RYL::RyCommongLog *log = new RYL::RyCommongLog();
    return log;
}
