#include "shell/CIPCRecord.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

void CIPCRecord::prepare(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_5_6); // stream version 17
    stream.setByteOrder(QDataStream::BigEndian);
}

QByteArray CIPCRecord::serialize() const
{
    QByteArray buffer;
    QDataStream out(&buffer, QIODevice::WriteOnly);
    prepare(out);
    out << fromModule << toModule << type << text1.trimmed() << text2;
    return buffer;
}

namespace {
constexpr int kHeaderSize = 12; // three 32-bit integers
constexpr quint32 kNullText = 0xffffffffu;

quint32 sizeAt(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

// How many bytes the record at the start of the device takes, from the
// sizes its texts announce: 0 while they have not arrived, -1 when one is
// larger than a record may carry or not whole UTF-16.
qint64 announcedSize(QIODevice *device)
{
    qint64 size = kHeaderSize;
    for (int text = 0; text < 2; ++text) {
        if (device->bytesAvailable() < size + 4)
            return 0;
        const QByteArray field = device->peek(size + 4);
        if (field.size() < size + 4)
            return 0;
        const quint32 bytes = sizeAt(field, static_cast<int>(size));
        size += 4;
        if (bytes == kNullText)
            continue;
        if (bytes > CIPCRecord::kMaxTextBytes || bytes % 2 != 0)
            return -1;
        size += bytes;
    }
    return size;
}
} // namespace

CIPCRecord::ReadResult CIPCRecord::read(QDataStream &in, CIPCRecord &record)
{
    if (QIODevice *device = in.device()) {
        const qint64 size = announcedSize(device);
        if (size < 0)
            return ReadResult::Corrupt;
        if (size == 0 || device->bytesAvailable() < size)
            return ReadResult::Incomplete;
    }
    in.startTransaction();
    CIPCRecord next;
    in >> next.fromModule >> next.toModule >> next.type >> next.text1 >> next.text2;
    if (in.commitTransaction()) {
        record = next;
        return ReadResult::Record;
    }
    return in.status() == QDataStream::ReadCorruptData ? ReadResult::Corrupt : ReadResult::Incomplete;
}
