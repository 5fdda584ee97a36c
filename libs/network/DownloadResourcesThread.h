#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class QFileDevice;
class QNetworkAccessManager;
class QTimer;

// Downloads one file at a time on a thread of its own. Content goes into a
// temporary file beside the target ("<dest>.tmp") that holds nothing but
// the content received so far; its 8-byte header (two little-endian signed
// 32-bit fields: the content's size plus 8 when the header was written, and
// the expected size plus 8) is kept beside it in "<dest>.tmp.header", so
// that a stopped, stalled or dropped download resumes with an HTTP Range
// request. The header file is made before the temporary file and removed
// after it: a temporary file without one is not ours to continue (a part
// left by a layout that kept the header inside the file) and is fetched
// again from 0. "<dest>.tmp.meta" keeps what identifies the server's file
// (its ETag or Last-Modified, and its size): a resume sends it as If-Range
// and checks the size in Content-Range, so that a file changed on the
// server is fetched again from 0, never spliced. On success the temporary
// file, complete and on disk, is renamed to the target, then the files
// beside it are removed.
//
// Two task keys bound a download: a file announced or received larger than
// "maxBytes" (a number above 0; kDefaultMaxBytes when the task names none)
// ends as a failure and its temporary files go, and "keepPartial" false
// removes the temporary files whenever the download ends without the file
// (stopped, stalled, dropped) instead of keeping them for a resume.
//
// assignTask, isBusy, currentTask, stopDownloadFile and requestQuit are
// called from the owner's thread; everything else runs on the worker's
// thread. Signals reach the owner queued.
class DownloadResourcesThread : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultStallIntervalMs = 20000;
    // The largest file of a task that does not name its own ("maxBytes").
    static constexpr qint64 kDefaultMaxBytes = qint64(1) << 30;

    explicit DownloadResourcesThread(QObject *parent = nullptr);
    ~DownloadResourcesThread() override;

    // Starts the worker's thread.
    void start();
    bool isBusy() const;
    // Takes the task when idle; returns whether it was taken.
    bool assignTask(const QJsonObject &task);
    // A copy of the current task, empty when idle.
    QJsonObject currentTask() const;
    // Stops the running download, keeps its partial file and reports it
    // paused. Acts on the task running now only: a stop that reaches the
    // worker after that task ended never touches a later one.
    void stopDownloadFile(const QString &url);
    // Ends the worker's loop (stopping a running download).
    void requestQuit();
    // Waits for the worker's thread to end.
    void waitFinished();

    // A download with no data for a whole interval ends as a failure.
    void setStallIntervalMs(int ms);

signals:
    void signalDownloadProgress(QJsonObject info, int bytes, int totalBytes);
    void signalDownloadFinished(bool isFinished, QJsonObject info);
    void signalDownloadPasued(QJsonObject info);
    void signalStopEventLoop();

private slots:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void readyRead();
    void downloadFinished();
    void downloadTimeout();
    void tMain();

private:
    // A failed reply, from its finish: a reply is never ended (aborted)
    // inside its own error signal, where Qt would report the error twice.
    void downloadError(QNetworkReply::NetworkError code);
    enum TemporaryFileOperation {
        CreateFile = 0,
        WriteHeader = 1,
        LoadHeader = 2,
        Finalise = 3,
        DeleteFile = 4,
    };

    void runDownload(const QJsonObject &task, quint64 generation);
    void sendRequest(bool ranged);
    // Checks the first answer of a request; false when the download was
    // restarted or ended because of it.
    bool acceptReply();
    // Drops what the temporary file holds and asks for the whole file.
    void restartFromZero();
    // A 416 answer: the temporary file may already hold the whole file.
    void rangeNotSatisfiable();
    // The server's file differs from the one the temporary file was begun
    // with: start over, or fail when the request already was a plain one.
    void serverFileChanged(const char *why);
    // True, after ending the download as a failure, when the file would
    // grow beyond the task's bound.
    bool exceedsBound(qint64 bytes);
    // The download ends without the file: keeps the temporary file for a
    // resume, or removes it when the task says so.
    void keepOrDiscardPartial();
    QByteArray replyValidator() const;
    void loadMeta();
    void saveMeta();
    bool finaliseTarget();
    void stopIfCurrent(quint64 generation, const QString &url);
    // Ends the running download: copies the task, clears the state,
    // releases the request and ends the local event loop.
    QJsonObject endDownload();
    void clearState();
    void releaseRequest();
    bool temporaryFileOperations(int operation);
    bool writeHeaderFields(qint64 first, qint64 second);
    bool removeTemporaryFiles();
    // Hands the content written since the last call to the disk, without
    // waiting, once there is enough of it.
    void writeBehind(QFileDevice &file, qint64 written);

    QThread m_thread;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_stallTimer = nullptr;
    std::atomic<int> m_stallIntervalMs{kDefaultStallIntervalMs};

    // Shared with the owner's thread.
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_busy = false;
    QJsonObject m_task;
    quint64 m_generation = 0;     // counts assigned tasks
    quint64 m_stopGeneration = 0; // the task a stop was asked for
    std::atomic<bool> m_quit{false};

    // Worker's thread only.
    QString m_url;
    QString m_dest;
    QString m_tmpPath;
    quint64 m_runningGeneration = 0;
    bool m_downloading = false;
    bool m_stalled = true;
    bool m_ranged = true;
    bool m_replyChecked = false;
    int m_replyStatus = 0;
    qint64 m_replyBytes = 0;              // body bytes of the current reply written to the file
    qint64 m_maxBytes = kDefaultMaxBytes; // the task's bound on the file's size
    bool m_keepPartial = true;
    QByteArray m_readBuffer; // moves the reply's data to the temporary file
    qint64 m_downloadBytes = 0;
    qint64 m_downloadTotalBytes = 0;
    QString m_headerPath;
    QString m_metaPath;
    qint64 m_notWrittenBack = 0; // content appended since the last write-back start
    QByteArray m_validator;      // ETag or Last-Modified of the server's file, empty when unknown
    qint64 m_fileSize = -1;      // size of the server's file, -1 when unknown
};
