#pragma once

#include <QByteArray>
#include <QString>

class QDataStream;

// One record of the local IPC protocol: three big-endian 32-bit integers
// (fromModule, toModule, type) and two Qt data-stream strings, back to
// back on the connection, data-stream version 17.
struct CIPCRecord
{
    qint32 fromModule = 0;
    qint32 toModule = 0;
    qint32 type = 0;
    QString text1;
    QString text2;

    // The shortest record: two empty texts.
    static constexpr int kMinimumSize = 20;
    // The largest text a record may carry (bytes of UTF-16); a record that
    // announces more is corrupt.
    static constexpr quint32 kMaxTextBytes = 1u << 20;

    // The record as written by the hub: text1 without surrounding white space.
    QByteArray serialize() const;

    enum class ReadResult { Record, Incomplete, Corrupt };
    // Reads one whole record inside a stream transaction: a record that has
    // not fully arrived is left in the device for the next read. The texts'
    // announced sizes are checked first, so that nothing is read or kept for
    // a record that cannot be.
    static ReadResult read(QDataStream &in, CIPCRecord &record);
    // Sets the stream up for records.
    static void prepare(QDataStream &stream);
};
