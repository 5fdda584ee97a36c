#pragma once

#include "updater/StorageFault.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <memory>

class QNetworkReply;

namespace updater {

// Fetches one file with a plain GET, streaming it to a temporary file beside
// the target that replaces the target only when every byte was written and,
// when the version check named them, the size and SHA-256 match. A body whose
// end cannot be told from a dropped connection (no size, no digest and no
// Content-Length; chunked framing too, as the network layer does not always
// report a body cut before its last chunk) is refused. The percent comes from
// the Content-Length, or else from the size the check named. Redirects are
// not followed; TLS errors fail the download. A write that fails ends the
// download at once, told as the disk's fault (storageFault()) whatever the
// transfer came to. One result per download.
class Download : public QObject
{
    Q_OBJECT
public:
    static Download *instance();

    // Largest file fetched when no size is named.
    static constexpr qint64 kDefaultMaxBytes = qint64(4) * 1024 * 1024 * 1024;
    // A transfer that brings no byte for this long has failed.
    static constexpr int kDefaultStallTimeoutMs = 30000;

    // expectedSize < 0 and an empty expectedSha256: not named. A plain http
    // URL to another machine is refused unless both are named.
    void start(const QString &url, const QString &savePath, qint64 expectedSize = -1,
               const QString &expectedSha256 = QString());
    void setCaFile(const QString &caFile) { m_caFile = caFile; }
    // Why the last download failed, for the user, when that is more than a
    // failed transfer; empty otherwise.
    QString failureDetail() const { return m_failureDetail; }
    // Why the last download could not be saved, when its folder tells it
    // (a full disk, a read-only folder); Unknown otherwise.
    StorageFault::Kind storageFault() const { return m_storageFault; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    void setStallTimeout(int ms) { m_stall.setInterval(ms); }

signals:
    void signal_download_file_percent(int percent);
    void signal_download_file_finished(bool is_succeed);

private slots:
    void onDownloadPercent(qint64 read, qint64 total);
    void onReadyRead();
    void onDownloadFinished(QNetworkReply *reply);
    void onStalled();

private:
    Download();
    void consume(QNetworkReply *reply);
    void fail(const QString &why);
    void finish(bool ok);
    bool lengthConfirmed(const QNetworkReply *reply) const;
    // Why the file could not be written, from its error and its folder.
    StorageFault::Kind saveFault() const;
    // Ends the download as one that could not be saved (m_storageFault).
    void failSaving();

    QNetworkAccessManager m_manager;
    QString m_url;
    QString m_savePath;
    qint64 m_expectedSize = -1;
    QString m_expectedSha256;
    QString m_caFile;
    QString m_failureDetail;
    StorageFault::Kind m_storageFault = StorageFault::Kind::Unknown;
    qint64 m_maxBytes = kDefaultMaxBytes;
    qint64 m_received = 0;
    quint64 m_generation = 0;   // counts starts
    bool m_writeFailed = false; // nothing more is taken (too large, or not saved)
    bool m_saveFailed = false;  // a write failed
    QPointer<QNetworkReply> m_reply;
    QTimer m_stall; // restarted by every byte that comes
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
};

} // namespace updater
