#include "rycommon/CookieJar.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace RYL {
namespace ryc {

namespace {
constexpr const char *kHttpOnly = "#HttpOnly_";
constexpr size_t kHttpOnlyLength = 10;

std::vector<std::string> columnsOf(const std::string &line)
{
    std::vector<std::string> columns;
    std::string column;
    std::istringstream stream(line);
    while (std::getline(stream, column, '\t'))
        columns.push_back(column);
    return columns;
}

bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

std::string CookieJar::keyOf(const std::string &line)
{
    std::string text = line;
    if (text.compare(0, kHttpOnlyLength, kHttpOnly) == 0)
        text.erase(0, kHttpOnlyLength);
    if (text.empty() || text[0] == '#')
        return std::string();
    const std::vector<std::string> columns = columnsOf(text);
    if (columns.size() < 7)
        return std::string();
    return columns[0] + '\t' + columns[2] + '\t' + columns[5];
}

void CookieJar::loadIfChanged(const std::string &file)
{
    const FileStamp now = FileStamp::of(file);
    if (file == m_file && now == m_stamp)
        return;
    // Another file, or this one changed by someone else: it is the truth.
    m_file = file;
    m_stamp = now;
    m_lines.clear();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string key = keyOf(line);
        if (!key.empty())
            m_lines[key] = line;
    }
}

void CookieJar::save(const std::string &file)
{
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const auto &entry : m_lines)
        text += entry.second + "\n";
    // Written beside and renamed over, so that a reader never sees half a
    // file; readable by the user only.
    const std::string temporary = file + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, text);
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return;
    }
    m_stamp = FileStamp::of(file);
}

bool CookieJar::attach(CURL *handle, const std::string &file, std::vector<std::string> &given)
{
    given.clear();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loadIfChanged(file);
        for (const auto &entry : m_lines)
            given.push_back(entry.second);
    }
    // "" switches the cookie engine on without a file of its own.
    if (curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "") != CURLE_OK)
        return false;
    for (const std::string &line : given)
        if (curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK)
            return false;
    return true;
}

void CookieJar::collect(CURL *handle, const std::string &file, const std::vector<std::string> &given)
{
    curl_slist *list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return;
    std::map<std::string, std::string> after;
    for (curl_slist *item = list; item; item = item->next) {
        const std::string line = item->data ? item->data : "";
        const std::string key = keyOf(line);
        if (!key.empty())
            after[key] = line;
    }
    curl_slist_free_all(list);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (file != m_file)
        return; // the client was given another file meanwhile
    // Changes are applied to what the file holds now (another client of the
    // process may have written it).
    loadIfChanged(file);
    bool changed = false;
    std::set<std::string> givenKeys;
    for (const std::string &line : given) {
        const std::string key = keyOf(line);
        givenKeys.insert(key);
        // Dropped by the transfer (expired or deleted by the server), and
        // not changed by another transfer since.
        auto it = m_lines.find(key);
        if (!after.count(key) && it != m_lines.end() && it->second == line) {
            m_lines.erase(it);
            changed = true;
        }
    }
    for (const auto &entry : after) {
        const bool received = !givenKeys.count(entry.first)
                              || std::find(given.begin(), given.end(), entry.second) == given.end();
        if (!received)
            continue; // handed in unchanged: another transfer may have changed it since
        std::string &line = m_lines[entry.first];
        if (line != entry.second) {
            line = entry.second;
            changed = true;
        }
    }
    if (changed || !m_stamp.exists)
        save(file);
}

} // namespace ryc
} // namespace RYL
