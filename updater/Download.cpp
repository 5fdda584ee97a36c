#include "updater/Download.h"

#include "updater/HttpAPI.h"
#include "updater/TlsSettings.h"

#include "common/LogMask.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace updater {

Download *Download::instance()
{
    static Download *download = new Download; // lives until the program ends
    return download;
}

Download::Download()
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &Download::onDownloadFinished);
    m_stall.setSingleShot(true);
    m_stall.setInterval(kDefaultStallTimeoutMs);
    connect(&m_stall, &QTimer::timeout, this, &Download::onStalled);
}

void Download::start(const QString &url, const QString &savePath, qint64 expectedSize, const QString &expectedSha256)
{
    // One download at a time: the earlier one ends without a report, and
    // whatever it still had queued finds itself outdated.
    const quint64 generation = ++m_generation;
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
        old->deleteLater();
    }
    m_url = url;
    m_savePath = savePath;
    m_expectedSize = expectedSize;
    m_expectedSha256 = expectedSha256.toLower();
    m_received = 0;
    m_writeFailed = false;
    m_saveFailed = false;
    m_failureDetail.clear();
    m_storageFault = StorageFault::Kind::Unknown;
    m_hash.reset(new QCryptographicHash(QCryptographicHash::Sha256));
    m_file.reset(new QSaveFile(savePath));

    const QUrl target(url);
    const bool named = expectedSize >= 0 && !m_expectedSha256.isEmpty();
    if (!target.isValid()
        || !(HttpAPI::isTrustedTransport(target) || (named && target.scheme() == QLatin1String("http")))) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                fail(QStringLiteral("refused url"));
        });
        return;
    }
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_storageFault = StorageFault::of(QFileInfo(savePath).path(), qMax<qint64>(expectedSize, 0));
        qCritical().noquote() << QStringLiteral("open local file: '%1' failed:").arg(savePath)
                              << StorageFault::name(m_storageFault);
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                fail(QStringLiteral("save to disk failed"));
        });
        return;
    }
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Unpacked bodies only: a compressed one loses its Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");
    TlsSettings::apply(request, m_caFile);
    QNetworkReply *reply = m_manager.get(request);
    m_reply = reply;
    m_stall.start();
    connect(reply, &QNetworkReply::downloadProgress, this, &Download::onDownloadPercent);
    connect(reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(reply, &QNetworkReply::sslErrors, this,
            [](const QList<QSslError> &) { qDebug().noquote() << "SSL Errors"; });
    connect(reply, &QNetworkReply::errorOccurred, this, [](QNetworkReply::NetworkError code) {
        qDebug().noquote() << "download error.code is "
                           << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    });
}

void Download::onDownloadPercent(qint64 read, qint64 total)
{
    if (!m_reply || sender() != m_reply)
        return;
    m_stall.start();
    // Without a Content-Length the network layer still ends with the bytes
    // received as the total; only a size the server announced, or the one
    // the offer named, gives a percent. Taking the offer's size when the
    // server names none is this updater's own choice: a download without a
    // length then still shows its progress, where none would be shown.
    if (!m_reply->header(QNetworkRequest::ContentLengthHeader).isValid())
        total = m_expectedSize;
    if (total <= 0)
        return;
    emit signal_download_file_percent(int(qMin(read, total) * 100 / total));
}

void Download::onReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply && reply == m_reply)
        consume(reply);
}

void Download::consume(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    if (status != 200 || m_writeFailed || !m_file)
        return;
    m_received += data.size();
    const qint64 bound = m_expectedSize >= 0 ? m_expectedSize : m_maxBytes;
    if (m_received > bound) {
        m_writeFailed = true;
        reply->abort();
        return;
    }
    m_hash->addData(data);
    if (m_file->write(data) != data.size()) {
        // The rest would go nowhere: the download ends now, as a failure to
        // save, whatever the transfer itself would have come to.
        m_writeFailed = true;
        m_saveFailed = true;
        m_storageFault = saveFault();
        reply->abort();
    }
}

StorageFault::Kind Download::saveFault() const
{
    // Looked at while the part written still takes its room.
    return m_file && m_file->error() == QFileDevice::ResourceError
               ? StorageFault::Kind::NoSpace
               : StorageFault::of(QFileInfo(m_savePath).path(), qMax(m_expectedSize, m_received));
}

void Download::failSaving()
{
    qCritical().noquote() << QStringLiteral("download file '%1' save to disk failed:")
                                 .arg(kwo::LogMask::maskText(m_url))
                          << StorageFault::name(m_storageFault);
    finish(false);
}

void Download::onDownloadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    m_stall.stop();
    // A write that failed is the download's fault, told before anything the
    // transfer cut short by it would show.
    if (m_saveFailed) {
        failSaving();
        return;
    }
    const QString url = kwo::LogMask::maskText(m_url);
    if (reply->error() != QNetworkReply::NoError) {
        qCritical().noquote() << QStringLiteral("download file '%1' failed.").arg(url);
        finish(false);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308) {
        qCritical().noquote() << QStringLiteral("download file '%1' : request was redirected.").arg(url);
        finish(false);
        return;
    }
    if (status != 200) {
        qCritical().noquote() << QStringLiteral("download file '%1' failed.").arg(url) << status;
        finish(false);
        return;
    }
    consume(reply); // nothing left unread
    if (m_saveFailed) {
        failSaving();
        return;
    }
    // A transfer cut short is a failure, whatever the network layer made of it.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_received) {
        qCritical().noquote() << QStringLiteral("download file '%1' : transfer cut at %2 of %3 bytes.")
                                     .arg(url)
                                     .arg(m_received)
                                     .arg(announced.toLongLong());
        finish(false);
        return;
    }
    if (!lengthConfirmed(reply)) {
        qCritical().noquote()
            << QStringLiteral(
                   "download file '%1' : neither its length nor its digest can be confirmed, %2 bytes refused.")
                   .arg(url)
                   .arg(m_received);
        m_failureDetail = QStringLiteral("无法确认下载文件的长度或校验值，文件可能不完整。");
        finish(false);
        return;
    }
    if (m_expectedSize >= 0 && m_received != m_expectedSize) {
        qCritical().noquote() << QStringLiteral("download file '%1' : size %2, expected %3.")
                                     .arg(url)
                                     .arg(m_received)
                                     .arg(m_expectedSize);
        finish(false);
        return;
    }
    if (!m_expectedSha256.isEmpty() && QString::fromLatin1(m_hash->result().toHex()) != m_expectedSha256) {
        qCritical().noquote() << QStringLiteral("download file '%1' : checksum does not match.").arg(url);
        finish(false);
        return;
    }
    if (m_writeFailed || !m_file->commit()) {
        m_storageFault = saveFault();
        failSaving();
        return;
    }
    qDebug().noquote() << QStringLiteral("download file '%1' succeed.").arg(url);
    finish(true);
}

void Download::onStalled()
{
    if (!m_reply)
        return;
    qCritical().noquote() << QStringLiteral("download file '%1' : no data for %2 ms.")
                                 .arg(kwo::LogMask::maskText(m_url))
                                 .arg(m_stall.interval());
    m_reply->abort(); // finishes with an error: the download fails
}

bool Download::lengthConfirmed(const QNetworkReply *reply) const
{
    // Chunked framing alone is not taken: the network layer does not always
    // report a body cut before its last chunk.
    return m_expectedSize >= 0 || !m_expectedSha256.isEmpty()
           || reply->header(QNetworkRequest::ContentLengthHeader).isValid();
}

void Download::fail(const QString &why)
{
    qCritical().noquote() << QStringLiteral("download file '%1' failed: %2").arg(kwo::LogMask::maskText(m_url), why);
    finish(false);
}

void Download::finish(bool ok)
{
    if (!ok && m_file)
        m_file->cancelWriting();
    m_file.reset();
    emit signal_download_file_finished(ok);
}

} // namespace updater
