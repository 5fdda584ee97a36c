#include "CIPCRecord.h"

#include <QDataStream>
#include <QIODevice>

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

CIPCRecord::ReadResult CIPCRecord::read(QDataStream &in, CIPCRecord &record)
{
    in.startTransaction();
    CIPCRecord next;
    in >> next.fromModule >> next.toModule >> next.type >> next.text1 >> next.text2;
    if (in.commitTransaction()) {
        record = next;
        return ReadResult::Record;
    }
    return in.status() == QDataStream::ReadCorruptData ? ReadResult::Corrupt : ReadResult::Incomplete;
}
