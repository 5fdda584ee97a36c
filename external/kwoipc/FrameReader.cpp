/*
 * Takes one length-prefixed message at a time off a buffered device and consumes bytes only once
 * the whole message is there, so a caller can call again after more has arrived.
 */
#include "kwoipc/FrameReader.h"

#include <QIODevice>
#include <QtEndian>

namespace kwoipc {

FrameReader::Result FrameReader::next(QIODevice &device, int maxBytes, QByteArray &message, quint32 &announced)
{
    constexpr qint64 kHeadBytes = 4;
    if (device.bytesAvailable() < kHeadBytes)
        return Result::Incomplete;
    char head[kHeadBytes];
    if (device.peek(head, kHeadBytes) != kHeadBytes)
        return Result::Incomplete;
    announced = qFromBigEndian<quint32>(head);
    if (maxBytes < 0 || announced > static_cast<quint32>(maxBytes))
        return Result::TooLarge;
    // Widened to 64 bits so that adding 4 cannot wrap.
    if (device.bytesAvailable() < kHeadBytes + static_cast<qint64>(announced))
        return Result::Incomplete;
    device.read(head, kHeadBytes);
    message = device.read(announced);
    return Result::Message;
}

} // namespace kwoipc
