// The records of the client's local IPC hub, read back to back from what a
// companion program sent, as the hub's read handler does: records are read
// while at least the shortest record is buffered, a record not yet complete
// waits, a corrupt one ends the connection. Each record read is written
// again as the hub forwards it, and that must read back as one record.
#include "shell/CIPCRecord.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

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
    QDataStream in(&device);
    CIPCRecord::prepare(in);
    while (device.bytesAvailable() >= CIPCRecord::kMinimumSize) {
        CIPCRecord record;
        const CIPCRecord::ReadResult result = CIPCRecord::read(in, record);
        if (result != CIPCRecord::ReadResult::Record)
            break;
        QByteArray written = record.serialize();
        QBuffer copy(&written);
        copy.open(QIODevice::ReadOnly);
        QDataStream again(&copy);
        CIPCRecord::prepare(again);
        CIPCRecord reread;
        if (CIPCRecord::read(again, reread) != CIPCRecord::ReadResult::Record || copy.bytesAvailable() != 0
            || reread.type != record.type || reread.toModule != record.toModule || reread.text2 != record.text2)
            std::abort(); // a record the hub forwards must read back whole
    }
    return 0;
}
