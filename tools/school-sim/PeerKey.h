#pragma once

#include <string>

namespace schoolsim {

// Who is at the other end of an accepted TCP connection, for bounds per
// peer: on this machine the user whose socket it is ("uid:N", read from the
// kernel's table of TCP sockets), else the peer's address ("addr:..."); an
// empty text when neither can be had.
std::string peerKey(int fd);

} // namespace schoolsim
