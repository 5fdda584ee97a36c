/*
 * Turns bytes on a blocking socket into WebSocket frames and back, and computes the handshake's
 * accept value. The functions keep no state between calls, so a caller must read frames one after
 * another from one thread and must itself keep two writers off the same socket. After a failed
 * read or write the stream may have stopped in the middle of a frame, and the connection can't be
 * used further.
 */
#include "school-sim/WebSocketFrames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cerrno>
#include <sys/socket.h>

namespace schoolsim {
namespace wsframes {

namespace {
const char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool readExact(int fd, char *out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // A stream socket may hand over fewer bytes than asked for, hence the loop. A result of 0
        // means that the peer has ended the connection.
        const ssize_t n = ::recv(fd, out + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

std::string acceptKey(const std::string &clientKey)
{
    const std::string text = clientKey + kGuid;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
    // Base64 makes 4 characters of every 3 bytes begun: 20 digest bytes give 4 * 7 = 28, plus one
    // for the terminating zero that EVP_EncodeBlock writes but leaves out of its result.
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char *>(encoded), static_cast<std::size_t>(length));
}

bool readFrame(int fd, Frame &frame, std::size_t maxPayload)
{
    unsigned char head[2];
    if (!readExact(fd, reinterpret_cast<char *>(head), 2))
        return false;
    frame.fin = (head[0] & 0x80) != 0;
    frame.opcode = head[0] & 0x0f;
    const bool masked = (head[1] & 0x80) != 0;
    std::uint64_t length = head[1] & 0x7f;
    if (length == 126 || length == 127) {
        const std::size_t bytes = length == 126 ? 2 : 8;
        unsigned char ext[8];
        if (!readExact(fd, reinterpret_cast<char *>(ext), bytes))
            return false;
        // The extended length comes with its highest byte first: 0x01 0x2c gives 1 * 256 + 44 =
        // 300.
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            length = (length << 8) | ext[i];
    }
    // Clients must mask every frame.
    if (!masked || length > maxPayload)
        return false;
    unsigned char mask[4];
    if (!readExact(fd, reinterpret_cast<char *>(mask), 4))
        return false;
    // Memory is taken only after the check against maxPayload, so the length a client announces
    // can't force a larger allocation.
    frame.payload.assign(static_cast<std::size_t>(length), '\0');
    if (length > 0 && !readExact(fd, &frame.payload[0], frame.payload.size()))
        return false;
    for (std::size_t i = 0; i < frame.payload.size(); ++i)
        frame.payload[i] = static_cast<char>(frame.payload[i] ^ mask[i % 4]);
    return true;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns writing to a closed connection into an error result; otherwise
        // SIGPIPE would by default end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeFrame(int fd, std::uint8_t opcode, const std::string &payload)
{
    std::string out;
    // The top bit marks a final frame, so a message always goes out in one piece. A payload of 200
    // bytes gets the length bytes 126, 0, 200.
    out.push_back(static_cast<char>(0x80 | opcode));
    const std::uint64_t length = payload.size();
    if (length < 126) {
        out.push_back(static_cast<char>(length));
    } else if (length <= 0xffff) {
        out.push_back(static_cast<char>(126));
        out.push_back(static_cast<char>((length >> 8) & 0xff));
        out.push_back(static_cast<char>(length & 0xff));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((length >> shift) & 0xff));
    }
    out += payload;
    return writeAll(fd, out);
}

} // namespace wsframes
} // namespace schoolsim
