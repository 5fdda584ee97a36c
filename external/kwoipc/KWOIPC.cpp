/*
 * Passes calls on to the Channel it creates as its QObject child, which Qt deletes with it, and
 * re-emits that channel's two signals as its own, so users need only this class.
 */
#include "kwoipc/KWOIPC.h"

#include "kwoipc/Channel.h"

KWOIPC::KWOIPC(int port, bool listenOnly, QObject *parent)
    : QObject(parent)
    , m_channel(new kwoipc::Channel(port, listenOnly, kMaxMessageBytes, this))
{
    connect(m_channel, &kwoipc::Channel::received, this, &KWOIPC::sigRecvInfo);
    connect(m_channel, &kwoipc::Channel::peerCountChanged, this, &KWOIPC::sigPeerCountChanged);
}

KWOIPC::~KWOIPC() = default;

int KWOIPC::sentInfo(const QString &info)
{
    return m_channel->send(info);
}

bool KWOIPC::isListening() const
{
    return m_channel->isListening();
}

int KWOIPC::peerCount() const
{
    return m_channel->peerCount();
}

void KWOIPC::setRetryInterval(int ms)
{
    m_channel->setRetryInterval(ms);
}
