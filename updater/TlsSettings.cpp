/*
 * Gives a request its own TLS configuration, copied from the default so that other requests keep
 * theirs; call it before sending.
 */
#include "updater/TlsSettings.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace updater {

void TlsSettings::apply(QNetworkRequest &request, const QString &caFile)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty())
        tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(tls);
}

} // namespace updater
