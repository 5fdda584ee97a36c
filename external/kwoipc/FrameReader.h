#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

namespace kwoipc {

// Takes the messages of a connection apart: each is a 32-bit big-endian
// length, then that many bytes. A message larger than the bound is refused
// before any of it is read.
class FrameReader
{
public:
    enum class Result {
        Message,    // one whole message was taken from the device
        Incomplete, // not all of the next message has arrived; nothing taken
        TooLarge    // the next message is announced larger than maxBytes
    };

    // Reads the next message of the device into `message`; `announced` gets
    // the length the next message announces (when its head has arrived).
    static Result next(QIODevice &device, int maxBytes, QByteArray &message, quint32 &announced);
};

} // namespace kwoipc
