/*
 * Replaces secret placeholders in answer texts with values kept in a JSON file. namesIn() finds
 * the names a text mentions, prepare() reads the stored values, makes the ones still lacking and
 * writes the file back, and apply() puts the values into a body. namesIn() and apply() share
 * placeholderAt(), so both agree on what a placeholder is. apply() only looks names up in
 * m_values, so prepare() has to be done first.
 */
#include "school-sim/RunSecrets.h"

#include "school-sim/JsonText.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace schoolsim {

namespace {
constexpr const char kOpen[] = "{{SECRET:";
constexpr std::size_t kOpenLength = sizeof kOpen - 1;
constexpr std::size_t kMaxNameBytes = 64;
constexpr std::size_t kMadeValueBytes = 24;

// Spelled-out ranges keep the result independent of the locale. An empty text passes, so callers
// check for emptiness themselves.
bool allOf(const std::string &text, const char *extra)
{
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && std::string(extra).find(c) == std::string::npos)
            return false;
    }
    return true;
}

bool validName(const std::string &name)
{
    return !name.empty() && name.size() <= kMaxNameBytes && allOf(name, "_");
}

// Letters and digits from the system's random source.
std::string madeValue()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both bounds are inclusive: 62 characters and the closing zero make sizeof 63, so the last
    // index is 61 and the zero is never picked.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string value;
    for (std::size_t i = 0; i < kMadeValueBytes; ++i)
        value += alphabet[pick(source)];
    return value;
}

// A placeholder at "at": its name and default; end is one past its "}}".
struct Placeholder
{
    std::string name;
    std::string fallback;
    bool hasFallback = false;
    // Stays npos when there is no valid placeholder at this place; callers test this and not the
    // name, which may be filled all the same.
    std::size_t end = std::string::npos;
};

// Expects kOpen to stand at "at". For {{SECRET:key|abc}} at 0 the name stops at 12, the default is
// abc and end is 18.
Placeholder placeholderAt(const std::string &text, std::size_t at)
{
    Placeholder found;
    std::size_t end = at + kOpenLength;
    while (end < text.size() && allOf(std::string(1, text[end]), "_"))
        ++end;
    found.name = text.substr(at + kOpenLength, end - at - kOpenLength);
    if (!validName(found.name))
        return found;
    if (text.compare(end, 1, "|") == 0) {
        // A default ends at the first "}}" and crosses no string or other placeholder.
        const std::size_t close = text.find("}}", end + 1);
        if (close == std::string::npos)
            return found;
        found.fallback = text.substr(end + 1, close - end - 1);
        if (found.fallback.find_first_of("\"{") != std::string::npos)
            return found;
        // Needed beside fallback, since a default can be empty, as in {{SECRET:key|}}.
        found.hasFallback = true;
        found.end = close + 2;
    } else if (text.compare(end, 2, "}}") == 0) {
        found.end = end + 2;
    }
    return found;
}
} // namespace

std::vector<std::string> RunSecrets::namesIn(const std::string &text)
{
    std::vector<std::string> names;
    for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + kOpenLength)) {
        const Placeholder placeholder = placeholderAt(text, at);
        if (placeholder.end != std::string::npos)
            names.push_back(placeholder.name);
    }
    return names;
}

bool RunSecrets::read(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "secrets file not readable: " + path;
        return false;
    }
    // One byte more than the limit is asked for, so a file that is too large shows by the count
    // without being read whole.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        error = "secrets file larger than 64 KiB: " + path;
        return false;
    }
    Json::Value document;
    if (!jsontext::parse(text, document, error)) {
        error = "secrets file " + path + ": " + error;
        return false;
    }
    if (!document.isObject()) {
        error = "secrets file " + path + ": expected a JSON object";
        return false;
    }
    // Values accepted so far stay in m_values when a later one fails; prepare() clears the map
    // before each read.
    for (const auto &name : document.getMemberNames()) {
        const Json::Value &value = document[name];
        if (!validName(name)) {
            error = "secrets file " + path + ": bad name \"" + jsontext::validUtf8(name.substr(0, kMaxNameBytes))
                    + "\"";
            return false;
        }
        // The value itself is never repeated in a message.
        if (!value.isString() || value.asString().empty() || value.asString().size() > kMaxValueBytes
            || !allOf(value.asString(), ".-_~")) {
            error = "secrets file " + path + ": the value of \"" + name + "\" must be 1 to 256 letters, digits or .-_~";
            return false;
        }
        m_values[name] = value.asString();
    }
    return true;
}

bool RunSecrets::prepare(const std::string &path, const std::set<std::string> &names, std::string &error)
{
    m_values.clear();
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !read(path, error))
        return false;
    bool added = false;
    for (const auto &name : names) {
        // emplace() changes nothing for a name that is already there, so values from the file are
        // kept and only lacking ones are made.
        if (m_values.emplace(name, std::string()).second) {
            m_values[name] = madeValue();
            added = true;
        }
    }
    if (!added)
        return true;
    Json::Value document(Json::objectValue);
    for (const auto &[name, value] : m_values)
        document[name] = value;
    const std::string text = jsontext::compact(document) + "\n";
    // Written beside the file and renamed over it; readable by this user only.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL makes open() fail on an existing file, which is why a leftover of that name is
    // removed just above.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close() stands first so that it runs even after a failed or short write. Its own failure
    // counts too, and then the rename is skipped and the old file stays as it was.
    if (fd >= 0)
        written = (::close(fd) == 0) && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        error = "secrets file cannot be written: " + path;
        return false;
    }
    return true;
}

std::string RunSecrets::apply(std::string body) const
{
    for (std::size_t at = body.find(kOpen); at != std::string::npos; at = body.find(kOpen, at)) {
        const Placeholder placeholder = placeholderAt(body, at);
        if (placeholder.end == std::string::npos) {
            // continue runs the loop's find() from the new position, so at must move past this
            // opening or the same one would be found forever.
            at += kOpenLength;
            continue;
        }
        const auto found = m_values.find(placeholder.name);
        if (found == m_values.end() && !placeholder.hasFallback) {
            // An unknown name without a default stays in the body as it was written.
            at = placeholder.end;
            continue;
        }
        const std::string &value = found != m_values.end() ? found->second : placeholder.fallback;
        body.replace(at, placeholder.end - at, value);
        // Inserted text isn't searched again. With k unknown, a{{SECRET:k|x}}b becomes axb and the
        // search goes on at b.
        at += value.size();
    }
    return body;
}

} // namespace schoolsim
