#pragma once

#include <string>
#include <vector>

// Looks for secrets in the log files of a run: the values of the secret
// members (tokens, passwords, user signatures, room signs, ...) of the route
// files the school server answered from, plus values the test adds (the
// run's broker password, the password it typed), searched for in clear in
// every log file below a folder.
class SecretScan
{
public:
    struct Finding
    {
        std::string file;
        std::string secretKey; // the member (or label) the value came from
        size_t line = 0;
    };

    // Reads every "*.json" file directly in the folder (route files) and
    // keeps the values of their secret members, and the defaults of the
    // run's secrets they name ("{{SECRET:name|default}}").
    void addRouteFolder(const std::string &folder);
    // Keeps every value of a JSON object file {"name": "value"} (the run's
    // secrets that the school server made).
    void addSecretsFile(const std::string &file);
    void addValue(const std::string &label, const std::string &value);
    size_t valueCount() const { return m_values.size(); }
    // Lines that begin so are not searched (a program's own hint to the user).
    void ignoreLinesStartingWith(const std::string &prefix) { m_ignored.push_back(prefix); }

    // Log files below the folder: "*.log", "*.txt", "*.err", "*.out" and
    // every file in a folder named "log" or "appLog" (at any depth).
    static std::vector<std::string> logFiles(const std::string &folder);
    // Where a kept value occurs in one of the files (the value itself is
    // not returned, so that a failure message does not show it).
    std::vector<Finding> scan(const std::vector<std::string> &files) const;

private:
    struct Value
    {
        std::string key;
        std::string text;
    };
    std::vector<Value> m_values;
    std::vector<std::string> m_ignored;
};
