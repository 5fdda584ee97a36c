#pragma once

#include "kwoipc/kwoipc_global.h"

#include <QObject>
#include <QString>

namespace kwoipc {
class Channel;
}

// A text message channel between the programs of one user on a loopback
// TCP port. Each message is one UTF-8 text. Either side may start first:
// a side listens on 127.0.0.1:port when it can and connects to the side
// that listens otherwise; when the other side goes away and comes back,
// the channel finds it again by itself. Only connections from processes of
// the same user are taken.
class KWOIPC_EXPORT KWOIPC : public QObject
{
    Q_OBJECT
public:
    // A message larger than this (in UTF-8 bytes) is neither sent nor taken.
    static constexpr int kMaxMessageBytes = 64 * 1024;

    // listenOnly: true never connects to another side, it only listens.
    KWOIPC(int port, bool listenOnly, QObject *parent = nullptr);
    ~KWOIPC() override;

    // Sends the text to every connected side; the number it went to.
    int sentInfo(const QString &info);

    bool isListening() const;
    // Connected sides (accepted ones, or the one this side connected to).
    int peerCount() const;
    // Pause between two attempts to listen or connect (default 1000 ms).
    void setRetryInterval(int ms);

signals:
    // One message from another side, on the thread that made the channel.
    void sigRecvInfo(QString info);
    void sigPeerCountChanged(int count);

private:
    kwoipc::Channel *m_channel;
};
