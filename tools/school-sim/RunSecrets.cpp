#include "RunSecrets.h"

#include "JsonText.h"

#include <fstream>
#include <iterator>

namespace schoolsim {

namespace {
constexpr const char kOpen[] = "{{SECRET:";
constexpr std::size_t kMaxNameBytes = 64;

bool allOf(const std::string &text, const char *extra)
{
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && std::string(extra).find(c) == std::string::npos)
            return false;
    }
    return true;
}
} // namespace

bool RunSecrets::load(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "secrets file not readable: " + path;
        return false;
    }
    std::string text;
    text.resize(kMaxFileBytes + 1);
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
    std::map<std::string, std::string> values;
    for (const auto &name : document.getMemberNames()) {
        const Json::Value &value = document[name];
        // The value itself is never repeated in a message.
        if (name.empty() || name.size() > kMaxNameBytes || !allOf(name, "_")) {
            error = "secrets file " + path + ": bad name \"" + jsontext::validUtf8(name.substr(0, kMaxNameBytes)) + "\"";
            return false;
        }
        if (!value.isString() || value.asString().empty() || value.asString().size() > kMaxValueBytes
            || !allOf(value.asString(), ".-_~")) {
            error = "secrets file " + path + ": the value of \"" + name
                    + "\" must be 1 to 256 letters, digits or .-_~";
            return false;
        }
        values[name] = value.asString();
    }
    m_values = std::move(values);
    return true;
}

std::string RunSecrets::apply(std::string body) const
{
    if (m_values.empty())
        return body;
    const std::size_t openLength = sizeof kOpen - 1;
    for (std::size_t at = body.find(kOpen); at != std::string::npos; at = body.find(kOpen, at)) {
        const std::size_t close = body.find("}}", at + openLength);
        if (close == std::string::npos)
            break;
        const auto found = m_values.find(body.substr(at + openLength, close - at - openLength));
        if (found == m_values.end()) {
            at = close + 2;
            continue;
        }
        body.replace(at, close + 2 - at, found->second);
        at += found->second.size();
    }
    return body;
}

} // namespace schoolsim
