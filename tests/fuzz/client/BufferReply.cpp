/*
 * Serves a fixed body as an already finished reply: the constructor sets every result field and
 * opens the device, then reads advance an offset through the body.
 */
#include "BufferReply.h"

#include <QNetworkRequest>

#include <cstring>

BufferReply::BufferReply(const QUrl &url, const QByteArray &body, QObject *parent)
    : QNetworkReply(parent)
    , m_body(body)
{
    setUrl(url);
    setRequest(QNetworkRequest(url));
    setOperation(QNetworkAccessManager::PostOperation);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
    setError(QNetworkReply::NoError, QString());
    open(QIODevice::ReadOnly);
    setFinished(true);
}

qint64 BufferReply::bytesAvailable() const
{
    // Bytes QIODevice has already buffered lie behind m_offset, so the base count adds them back.
    return m_body.size() - m_offset + QNetworkReply::bytesAvailable();
}

qint64 BufferReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_body.size()) - m_offset);
    if (n <= 0)
        return -1; // the whole body was read: the end
    std::memcpy(data, m_body.constData() + m_offset, size_t(n));
    m_offset += n;
    return n;
}
