#pragma once

#include <cstdint>
#include <string>

namespace schoolsim {

// RFC 6455 pieces the notification socket needs: the handshake answer and
// reading and writing frames on a connected socket.
namespace wsframes {

enum Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

struct Frame
{
    bool fin = true;
    std::uint8_t opcode = Text;
    std::string payload;
};

// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string acceptKey(const std::string &clientKey);
// Reads one frame (unmasking it); false when the connection ended, broke
// the framing, or sent a frame larger than maxPayload.
bool readFrame(int fd, Frame &frame, std::size_t maxPayload);
// Writes one unmasked frame (server to client); false on a write error.
bool writeFrame(int fd, std::uint8_t opcode, const std::string &payload);
// Writes all bytes; false on a write error.
bool writeAll(int fd, const std::string &bytes);

} // namespace wsframes

} // namespace schoolsim
