#pragma once

#include <QByteArray>
#include <QIODevice>

namespace phonex {

// A read-only sequential device whose bytes are pushed in by its owner.
class ChunkDevice : public QIODevice
{
    Q_OBJECT
public:
    using QIODevice::QIODevice;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Appends bytes and tells readers with readyRead.
    void push(const QByteArray &bytes);
    void clear();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

} // namespace phonex
