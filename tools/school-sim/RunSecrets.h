#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace schoolsim {

// Values made for one run (tokens, signatures, passwords) that route texts
// name as "{{SECRET:name}}" or "{{SECRET:name|default}}" instead of holding
// them. Without a run's file every name answers its default (the fixed
// values that tests expect); with one (--secrets FILE), each name answers
// the run's value: those the file gives, and for every other name that the
// route files mention a random value made at start and added to the file,
// so that the run's folder holds them all and the data folders none.
class RunSecrets
{
public:
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kMaxValueBytes = 256;

    // Reads the file when it exists (a JSON object {"name": "value"}; names
    // of letters, digits and "_", at most 64; values of 1 to 256 letters,
    // digits or ".-_~", so that they sit in JSON texts and URLs as they are),
    // makes values for the names it lacks and writes the whole set back
    // (mode 0600). False with a message (never a value) on failure.
    bool prepare(const std::string &path, const std::set<std::string> &names, std::string &error);
    // body with every placeholder replaced: the run's value, else the
    // default; a placeholder without either stays as it is.
    std::string apply(std::string body) const;
    // The names that a text's placeholders use.
    static std::vector<std::string> namesIn(const std::string &text);

private:
    bool read(const std::string &path, std::string &error);

    std::map<std::string, std::string> m_values;
};

} // namespace schoolsim
