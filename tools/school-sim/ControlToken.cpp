/*
 * Loads one token from a file and looks for it in a request's header or at the start of its path,
 * both through equals(). With no token loaded, admits() accepts each request.
 */
#include "school-sim/ControlToken.h"

#include <fstream>

namespace schoolsim {

bool ControlToken::load(const std::string &path, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(kMaxFileBytes, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    // Asking for more bytes than the file holds puts the stream in a failed state, so gcount()
    // tells what arrived; it is 0 for a file that did not open.
    text.resize(in ? text.size() : static_cast<std::size_t>(in.gcount()));
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    if (text.empty()) {
        error = "control token file missing or empty: " + path;
        return false;
    }
    m_token = std::move(text);
    return true;
}

bool ControlToken::admits(const httplib::Request &request) const
{
    return m_token.empty() || equals(request.get_header_value(kHeader));
}

std::size_t ControlToken::prefixOf(const std::string &path) const
{
    // The index of the slash after the token: with the token "abc" it is 4, so "/abc/x" gives 4
    // and "/abc" gives 0.
    const std::size_t end = m_token.size() + 1;
    if (m_token.empty() || path.size() <= end || path[0] != '/' || path[end] != '/')
        return 0;
    return equals(path.substr(1, m_token.size())) ? end : 0;
}

bool ControlToken::equals(const std::string &given) const
{
    // Compared in a time that does not depend on where the texts differ.
    unsigned char differs = given.size() == m_token.size() ? 0 : 1;
    for (std::size_t i = 0; i < m_token.size(); ++i)
        differs |= static_cast<unsigned char>(m_token[i] ^ (i < given.size() ? given[i] : 0));
    return differs == 0;
}

} // namespace schoolsim
