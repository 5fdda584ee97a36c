/*
 * Queues pushed bytes in memory and serves them to QIODevice reads in arrival order, dropping what
 * each read takes.
 */
#include "phonex/ChunkDevice.h"

#include <cstring>

namespace phonex {

qint64 ChunkDevice::bytesAvailable() const
{
    // The base class count covers bytes QIODevice has already moved into its own read buffer.
    return m_pending.size() + QIODevice::bytesAvailable();
}

void ChunkDevice::push(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending += bytes;
    emit readyRead();
}

void ChunkDevice::clear()
{
    m_pending.clear();
}

qint64 ChunkDevice::readData(char *data, qint64 maxSize)
{
    const int n = static_cast<int>(qMin<qint64>(maxSize, m_pending.size()));
    std::memcpy(data, m_pending.constData(), static_cast<size_t>(n));
    m_pending.remove(0, n);
    return n;
}

} // namespace phonex
