// The messages of the loopback text channel between the client and its
// companion programs, taken from what arrived on a connection as the
// channel does: a length, then the UTF-8 text, at most 64 KiB each; a
// larger announced length ends the connection.
#include "kwoipc/FrameReader.h"

#include "kwoipc/KWOIPC.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    for (;;) {
        QByteArray message;
        quint32 announced = 0;
        const auto result = kwoipc::FrameReader::next(device, KWOIPC::kMaxMessageBytes, message, announced);
        if (result != kwoipc::FrameReader::Result::Message)
            break;
        if (message.size() > KWOIPC::kMaxMessageBytes || static_cast<quint32>(message.size()) != announced)
            std::abort();
        const QString text = QString::fromUtf8(message);
    }
    return 0;
}
