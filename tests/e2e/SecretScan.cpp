/*
 * Gathers secret values from JSON files and searches log files for them line by line. The values
 * must be added before the scan, which only reads them; route files are filtered by member name
 * and length, while a secrets file is taken whole. Both ways end in one list without duplicates. A
 * finding carries the label, file and line number but not the value, so reporting it does not
 * spread the secret further.
 */
#include "SecretScan.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The members whose values never go to a log in clear.
bool secretMember(const QString &key)
{
    static const QStringList names{"token",  "password", "jwt",       "kwoproof",   "refreshtoken",
                                   "sign",   "usersig",  "secretkey", "warrantid",  "warrant_id",
                                   "itoken", "userkey",  "sessionid", "ptkwozxswin"};
    // The names above are in lower case to fit this. The endings catch longer names, such as
    // "accessToken".
    const QString lower = key.toLower();
    return names.contains(lower) || lower.endsWith("token") || lower.endsWith("password") || lower.endsWith("sig")
           || lower.endsWith("sign");
}

// A short or generic value ("1", "demo") would be found in any log by chance.
bool specificEnough(const QString &value)
{
    return value.size() >= 8;
}

// Walks the JSON tree depth first. Items of an array inherit the array's key, so strings in a list
// under "token" count as tokens; numbers, flags and nulls are passed over.
void collect(const QJsonValue &value, const QString &key, std::vector<std::pair<std::string, std::string>> *out)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collect(it.value(), it.key(), out);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collect(item, key, out);
    } else if (value.isString()) {
        const QString text = value.toString();
        // A secret of the run named with its default: the default counts.
        static const QRegularExpression named("\\{\\{SECRET:([A-Za-z0-9_]+)\\|([^}]*)\\}\\}");
        // With "{{SECRET:KEY_A|sample-value}}" the label is KEY_A and the value sample-value,
        // whatever the member is called. Once a place-holder is seen, the raw text is not
        // collected, even if its default is too short to count.
        bool placeholder = false;
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            placeholder = true;
            if (specificEnough(match.captured(2)))
                out->emplace_back(match.captured(1).toStdString(), match.captured(2).toStdString());
        }
        if (!placeholder && secretMember(key) && specificEnough(text))
            out->emplace_back(key.toStdString(), text.toStdString());
    }
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
} // namespace

// Reads only the .json files directly in the folder. A folder that cannot be opened, or a file
// that does not parse, adds nothing.
void SecretScan::addRouteFolder(const std::string &folder)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(readAll(entry.path())));
        std::vector<std::pair<std::string, std::string>> found;
        collect(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), {}, &found);
        for (const auto &item : found)
            addValue(item.first, item.second);
    }
}

// The length test of the route files does not apply here, so short values are searched for too. A
// value that is not a string reads as empty and is dropped.
void SecretScan::addSecretsFile(const std::string &file)
{
    const QJsonObject secrets = QJsonDocument::fromJson(QByteArray::fromStdString(readAll(file))).object();
    for (auto it = secrets.begin(); it != secrets.end(); ++it)
        addValue(it.key().toStdString(), it.value().toString().toStdString());
}

void SecretScan::addValue(const std::string &label, const std::string &value)
{
    // An empty text would be found in every line. For a value known already, the first label
    // stays.
    if (value.empty())
        return;
    for (const Value &kept : m_values) {
        if (kept.text == value)
            return;
    }
    m_values.push_back({label, value});
}

std::vector<std::string> SecretScan::logFiles(const std::string &folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // is_regular_file() follows links, so links are ruled out first.
        if (it->is_symlink() || !it->is_regular_file())
            continue;
        const fs::path &path = it->path();
        // The browser's cookie jar is kept state, not a log.
        if (path.filename() == "cookieFile.txt")
            continue;
        const std::string extension = path.extension().string();
        // Any folder on the way counts, those in the given path included: appLog/today.dat is
        // taken for its folder, notes.dat elsewhere is not.
        bool logFolder = false;
        for (const auto &part : path.parent_path()) {
            if (part == "log" || part == "appLog")
                logFolder = true;
        }
        if (logFolder || extension == ".log" || extension == ".txt" || extension == ".err" || extension == ".out")
            files.push_back(path.string());
    }
    // Directory order is unspecified; sorting keeps the order of the findings stable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<SecretScan::Finding> SecretScan::scan(const std::vector<std::string> &files) const
{
    std::vector<Finding> findings;
    for (const std::string &file : files) {
        std::istringstream content(readAll(file));
        std::string line;
        for (size_t number = 1; std::getline(content, line); ++number) {
            bool ignored = false;
            // This is a starts-with test: a line shorter than the prefix does not match, and an
            // empty prefix would skip every line.
            for (const std::string &prefix : m_ignored)
                ignored = ignored || line.compare(0, prefix.size(), prefix) == 0;
            if (ignored)
                continue;
            // A line holding two different values gives two findings, one holding the same value
            // twice gives one.
            for (const Value &value : m_values) {
                if (line.find(value.text) != std::string::npos)
                    findings.push_back({file, value.key, number});
            }
        }
    }
    return findings;
}
