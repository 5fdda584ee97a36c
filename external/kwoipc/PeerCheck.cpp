#include "PeerCheck.h"

#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace kwoipc {

namespace {
// "0100007F:5B25" -> 0x5B25
int portOf(const QString &address)
{
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    bool ok = false;
    const int port = address.mid(colon + 1).toInt(&ok, 16);
    return ok ? port : -1;
}

// The uid column of the first line of the table that match accepts.
template <typename Match>
long findOwner(const QString &table, Match match)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    file.readLine(); // header
    // The table is small on a client machine; bounded all the same.
    for (int lines = 0; lines < 100000 && !file.atEnd(); ++lines) {
        const QStringList fields = QString::fromLatin1(file.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 8)
            continue;
        if (match(fields)) {
            bool ok = false;
            const long uid = fields.at(7).toLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}
} // namespace

long PeerCheck::ownerOf(quint16 peerPort, quint16 ownPort, const QString &table)
{
    return findOwner(table, [&](const QStringList &fields) {
        return portOf(fields.at(1)) == peerPort && portOf(fields.at(2)) == ownPort;
    });
}

long PeerCheck::listenerOf(quint16 port, const QString &table)
{
    // State 0A: listening.
    return findOwner(table, [&](const QStringList &fields) {
        return portOf(fields.at(1)) == port && fields.at(3) == QLatin1String("0A");
    });
}

bool PeerCheck::isListenerSameUser(quint16 port)
{
    return listenerOf(port) == static_cast<long>(::getuid());
}

bool PeerCheck::isSameUser(quint16 peerPort, quint16 ownPort)
{
    return ownerOf(peerPort, ownPort) == static_cast<long>(::getuid());
}

} // namespace kwoipc
