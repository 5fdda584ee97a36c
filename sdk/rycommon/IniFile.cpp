/*
 * Looks up one value in an INI file by scanning it from the top at each call and keeping nothing
 * between calls. The first matching key wins, and an unreadable file or a missing key gives the
 * caller's default.
 */
#include "rycommon/IniFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace RYL {

namespace {
std::string trimmed(const std::string &text)
{
    const char *blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool sameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for negative values, which a plain char
               // above 127 can have.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

std::string IniFile::readValue(const std::string &filePath, const std::string &section, const std::string &key,
                               const std::string &defaultValue)
{
    std::ifstream in(filePath);
    if (!in)
        return defaultValue;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[') {
            const auto close = text.find(']');
            // For "[Http]" the bracket is at 5, so four characters from 1 on give "Http". A header
            // without a closing bracket ends the current section.
            inSection = close != std::string::npos && sameNoCase(trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        const auto eq = text.find('=');
        if (eq == std::string::npos || !sameNoCase(trimmed(text.substr(0, eq)), key))
            continue;
        // Split at the first '=' only, so "Key=a=b" gives "a=b".
        std::string value = trimmed(text.substr(eq + 1));
        // Quotes come off after trimming, so blanks inside them survive.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return defaultValue;
}

} // namespace RYL
