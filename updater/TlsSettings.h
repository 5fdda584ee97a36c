#pragma once

#include <QNetworkRequest>
#include <QString>

namespace updater {

// TLS for the updater's requests: peer and host are verified; a CA file,
// when set, replaces the system's certificates.
class TlsSettings
{
public:
    static void apply(QNetworkRequest &request, const QString &caFile);
};

} // namespace updater
