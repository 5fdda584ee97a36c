#pragma once

#include <string>

namespace testsupport {

// The JSON string literal of a plain text, quotes included, for the JSON
// texts the tests write by hand.
inline std::string jsonQuoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

} // namespace testsupport
