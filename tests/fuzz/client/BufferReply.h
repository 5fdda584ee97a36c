#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

// A finished network reply whose body is the given bytes: what the network
// layer hands the program when a server answered `body` with status 200.
class BufferReply : public QNetworkReply
{
    Q_OBJECT
public:
    BufferReply(const QUrl &url, const QByteArray &body, QObject *parent = nullptr);

    void abort() override {}
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};
