#include "rycommon/HttpSettings.h"

#include "rycommon/IniFile.h"
#include "rycommon/RyCommonConfig.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace RYL {
namespace ryc {

namespace {
// Built-in bound of a response's body (after decoding) and of its headers.
constexpr size_t kDefaultResponseLimit = 64u * 1024u * 1024u;
// A file changed less than this before it was read may change again
// without a new stamp.
constexpr long long kCoarseTimeNs = 2000000000LL;

size_t responseLimit(const std::string &text)
{
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || end == text.c_str() || *end != '\0' || value == 0)
        return kDefaultResponseLimit;
    return static_cast<size_t>(value);
}

long long nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
} // namespace

HttpSettings::HttpSettings()
    : m_file(RyCommonConfig::iniPath())
{
}

HttpSettings::Values HttpSettings::read(const std::string &file)
{
    Values values;
    values.maxResponseBytes = responseLimit(IniFile::readValue(file, "Http", "MaxResponseBytes", std::string()));
    values.caFile = IniFile::readValue(file, "Http", "CaFile", std::string());
    return values;
}

HttpSettings::Values HttpSettings::current(uint64_t since)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_read && m_lastLook > since)
            return m_values; // a look begun after the transfer was asked for
    }
    // Numbered before the file is looked at, so that it serves only the
    // transfers asked for before it began.
    const uint64_t look = ++m_looksBegun;
    const FileStamp stamp = FileStamp::of(m_file);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastLook = std::max(m_lastLook, look);
    if (!m_read || !m_settled || stamp != m_stamp) {
        const long long readAt = nowNs();
        m_values = read(m_file);
        m_stamp = stamp;
        m_settled = !stamp.exists || stamp.modifiedNs + kCoarseTimeNs < readAt;
        m_read = true;
    }
    return m_values;
}

} // namespace ryc
} // namespace RYL
