#pragma once

#include <httplib.h>

namespace schoolsim {

// Resets the connection a request came over, from inside its handler: the
// client gets a TCP reset and no byte of an answer, as from a server that
// dropped the request after reading it.
namespace connectionreset {

// False when the connection could not be found or reset.
bool reset(const httplib::Request &request);

} // namespace connectionreset
} // namespace schoolsim
