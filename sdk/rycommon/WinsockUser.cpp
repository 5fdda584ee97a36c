#include "rycommon/private/WinsockUser.h"

#include <csignal>

WinsockUser::WinsockUser()
{
    // A peer that has gone must not end the process through SIGPIPE; sends
    // use MSG_NOSIGNAL, and nothing else needs setting up here.
    m_started = true;
}

WinsockUser::~WinsockUser() = default;
