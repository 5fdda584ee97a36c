#include "rycommon/LogMask.h"

#include "rycommon/SecretLogKeys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace RYL {

namespace {
const std::vector<std::string> &secretKeys()
{
    // Never destroyed: SDK threads that live to the end of the process may
    // still log while static objects are torn down.
    static const std::vector<std::string> *const keys = new std::vector<std::string>(std::begin(kSecretLogKeys),
                                                                                     std::end(kSecretLogKeys));
    return *keys;
}

bool sameNoCase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Length of the secret key that starts at `pos` and is followed by one of
// the bytes of `after` (after optional blanks when `blanks`); 0 when none.
size_t secretKeyAt(const std::string &text, size_t pos, const char *after, bool blanks)
{
    for (const auto &key : secretKeys()) {
        const size_t n = key.size();
        if (pos + n > text.size() || !sameNoCase(text.data() + pos, key.data(), n))
            continue;
        size_t next = pos + n;
        if (blanks)
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
                ++next;
        if (next < text.size() && std::strchr(after, text[next]) != nullptr)
            return next - pos;
    }
    return 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// After a member's key: blanks, ':', blanks, then the start of its value;
// npos without one, or for an object or array (walked into instead).
size_t scalarValueAt(const std::string &text, size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != ':')
        return std::string::npos;
    ++i;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] == '{' || text[i] == '[')
        return std::string::npos;
    return i;
}

// `"key" : <value>` with a secret key at text[pos] == '"': the value is
// replaced by "***". Returns the position after the value, or npos.
size_t maskJsonMember(const std::string &text, size_t pos, std::string &out)
{
    const size_t keyLength = secretKeyAt(text, pos + 1, "\"", false);
    if (keyLength == 0)
        return std::string::npos;
    const size_t i = scalarValueAt(text, pos + 1 + keyLength + 1); // after the closing quote
    if (i == std::string::npos)
        return std::string::npos;
    size_t end = i;
    if (text[i] == '"') {
        // A string up to its closing quote; an unterminated one to the end.
        end = i + 1;
        while (end < text.size() && text[end] != '"')
            end += text[end] == '\\' ? 2 : 1;
        end = end < text.size() ? end + 1 : text.size();
    } else {
        while (end < text.size() && !isBlank(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']')
            ++end;
    }
    out.append(text, pos, i - pos);
    out += "\"***\"";
    return end;
}

// `\"key\" : <value>`, a member of JSON text held escaped inside a JSON
// string (text[pos] == '\\', text[pos + 1] == '"'): the value is replaced
// by \"***\". Returns the position after the value, or npos.
size_t maskEscapedMember(const std::string &text, size_t pos, std::string &out)
{
    const auto escapedQuote = [&text](size_t at) {
        return at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"';
    };
    const size_t keyLength = secretKeyAt(text, pos + 2, "\\", false);
    if (keyLength == 0 || !escapedQuote(pos + 2 + keyLength))
        return std::string::npos;
    const size_t i = scalarValueAt(text, pos + 2 + keyLength + 2);
    if (i == std::string::npos)
        return std::string::npos;
    size_t end = i;
    if (escapedQuote(i)) {
        // Up to the closing \". An escape of the inner text (\\ then the
        // escaped character, itself maybe escaped: \\\") is inside.
        end = i + 2;
        while (end < text.size() && !escapedQuote(end)) {
            if (text.compare(end, 2, "\\\\") == 0) {
                end += 2;
                end += end < text.size() && text[end] == '\\' ? 2 : 1;
            } else {
                end += text[end] == '\\' ? 2 : 1;
            }
        }
        end = end < text.size() ? end + 2 : text.size();
    } else {
        while (end < text.size() && !isBlank(text[end]) && std::strchr(",}]\\\"", text[end]) == nullptr)
            ++end;
    }
    out.append(text, pos, i - pos);
    out += "\\\"***\\\"";
    return std::min(end, text.size());
}

// `key=value` after a separator: the value becomes ***.
size_t maskPair(const std::string &text, size_t pos, std::string &out)
{
    if (pos > 0 && std::strchr("?&;, \t\r\n[", text[pos - 1]) == nullptr)
        return std::string::npos;
    const size_t keyLength = secretKeyAt(text, pos, "=", false);
    if (keyLength == 0)
        return std::string::npos;
    size_t end = pos + keyLength + 1;
    while (end < text.size() && std::strchr("&;, \t\r\n\"]", text[end]) == nullptr)
        ++end;
    out.append(text, pos, keyLength + 1);
    out += LogMask::kHidden;
    return end;
}

// A header line `key: value` at the start of a line: the value becomes ***.
size_t maskHeaderLine(const std::string &text, size_t pos, std::string &out)
{
    if (pos > 0 && text[pos - 1] != '\n')
        return std::string::npos;
    size_t i = pos;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const size_t keyLength = secretKeyAt(text, i, ":", true);
    if (keyLength == 0)
        return std::string::npos;
    i += keyLength + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    out.append(text, pos, i - pos);
    out += LogMask::kHidden;
    return end;
}
} // namespace

bool LogMask::isSecretKey(const std::string &key)
{
    for (const auto &secret : secretKeys())
        if (secret.size() == key.size() && sameNoCase(secret.data(), key.data(), key.size()))
            return true;
    return false;
}

std::string LogMask::maskText(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t next = std::string::npos;
        if (text[i] == '"')
            next = maskJsonMember(text, i, out);
        else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"')
            next = maskEscapedMember(text, i, out);
        if (next == std::string::npos)
            next = maskHeaderLine(text, i, out);
        if (next == std::string::npos)
            next = maskPair(text, i, out);
        if (next == std::string::npos) {
            out.push_back(text[i]);
            ++i;
        } else {
            i = next;
        }
    }
    return out;
}

std::string LogMask::value(const std::string &key, const std::string &text)
{
    return isSecretKey(key) ? std::string(kHidden) : maskText(text);
}

} // namespace RYL
