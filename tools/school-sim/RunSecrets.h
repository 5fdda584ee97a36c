#pragma once

#include <map>
#include <string>

namespace schoolsim {

// Values made for one run (tokens, signatures, passwords) that the route
// files name as "{{SECRET:name}}" instead of holding them: read at start
// from a JSON object {"name": "value", ...} in a file of the run, so that
// no such value is kept in the data folders.
class RunSecrets
{
public:
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxValueBytes = 256;

    // Names: letters, digits and "_" (at most 64); values: letters, digits
    // and ".-_~" (so that they sit in JSON texts and URLs as they are).
    bool load(const std::string &path, std::string &error);
    // body with every "{{SECRET:name}}" of a known name replaced by its value;
    // unknown names stay as they are.
    std::string apply(std::string body) const;
    bool empty() const { return m_values.empty(); }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace schoolsim
