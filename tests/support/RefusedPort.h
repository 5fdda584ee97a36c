#pragma once

#include <cstdint>

namespace testsupport {

// A loopback TCP port that refuses every connection for as long as this
// object lives: its socket is bound but never listens, so that no other
// program of the run (a server asking for any free port) can be given the
// port in the meantime, as it could once a port found free was let go.
class RefusedPort
{
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort &) = delete;
    RefusedPort &operator=(const RefusedPort &) = delete;

    // The port's number; 0 when no socket could be bound.
    std::uint16_t number() const { return m_number; }

private:
    int m_socket = -1;
    std::uint16_t m_number = 0;
};

} // namespace testsupport
