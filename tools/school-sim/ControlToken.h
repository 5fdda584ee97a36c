#pragma once

#include <httplib.h>

#include <string>

namespace schoolsim {

// The token that the control paths ask for when the server is started with
// one (--control-token-file): a request to them is served only when its
// header "X-Sim-Token" holds the token. Without a token they stay open, as
// for the tests that start a server of their own.
class ControlToken
{
public:
    static constexpr const char *kHeader = "X-Sim-Token";
    static constexpr std::size_t kMaxFileBytes = 4096;

    // Reads the token: the file's first line, of at most kMaxFileBytes;
    // false with a message (never the token) when it is missing or empty.
    bool load(const std::string &path, std::string &error);
    bool required() const { return !m_token.empty(); }
    // True when no token is required or the request carries it.
    bool admits(const httplib::Request &request) const;
    // The length of "/<token>" when the path begins with "/<token>/"; 0
    // otherwise (and always without a token).
    std::size_t prefixOf(const std::string &path) const;

private:
    bool equals(const std::string &given) const;

    std::string m_token;
};

} // namespace schoolsim
