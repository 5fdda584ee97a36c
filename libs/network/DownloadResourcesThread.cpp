/*
 * Runs one download at a time on a thread of its own. assignTask() stores a task under the mutex,
 * tMain() picks it up, and runDownload() prepares the temporary files, sends the request and sits
 * in a local event loop while the reply's signals move the content to "<dest>.tmp". Every ending
 * goes through endDownload(), which releases the reply, frees the worker and quits that loop, so
 * file operations that need the download's state come before it. The task, the busy flag and the
 * generation numbers are shared with the caller's thread and guarded by m_mutex.
 */
#include "network/DownloadResourcesThread.h"

#include "common/LogMask.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <limits>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The resume header's size; the sizes it holds count it in with the content.
constexpr qint64 kHeaderSize = 8;
// Upper bound of an idle worker's wait; a new task or a quit wakes it at once.
constexpr unsigned long kIdlePollMs = 1000;
// Bytes of content written between two write-back starts.
constexpr qint64 kWriteBehind = 8 << 20;
// Largest piece of a reply moved to the temporary file in one write.
constexpr int kReadPiece = 256 * 1024;

// Starts writing the file's last `length` bytes to disk, without waiting.
void startWriteBack(QFileDevice &file, qint64 length)
{
    // flush() first, or bytes still in Qt's buffer would be missing from the range. With 20 MiB in
    // the file and a length of 8 MiB, the range starts at 12 MiB. This is only a head start: the
    // result is not checked, and finaliseTarget() syncs the file anyway.
    if (!file.flush())
        return;
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), qMax<qint64>(0, file.size() - length), length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(length)
#endif
}

// Waits until the file's content is on disk.
bool syncToDisk(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    return file.flush() && ::fdatasync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// Fits a size into a signed 32-bit field by clamping: 3 GiB becomes 2147483647 and a negative
// value 0. A plain cast could turn a large size negative.
qint32 toField(qint64 value)
{
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < 0)
        return 0;
    return static_cast<qint32>(value);
}

int toSignalInt(qint64 value)
{
    return static_cast<int>(toField(value));
}

QString masked(const QString &url)
{
    return kwo::LogMask::maskText(url);
}

// loadMeta() reads at most this much; a longer file is cut, fails to parse and counts as having no
// entries.
constexpr qint64 kMetaLimit = 4096;

// First byte position of "bytes N-M/S"; -1 when absent or unreadable.
qint64 contentRangeStart(const QByteArray &header)
{
    // "bytes 1000-1999/5000" gives 1000.
    static const QRegularExpression re(QStringLiteral("^\\s*bytes\\s+(\\d+)-"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(header));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Size S of "bytes N-M/S" or "bytes */S"; -1 when absent, "*" or unreadable.
qint64 contentRangeTotal(const QByteArray &header)
{
    static const QRegularExpression re(QStringLiteral("^\\s*bytes\\s+(?:\\d+-\\d+|\\*)/(\\d{1,18})\\s*$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(header));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}
} // namespace

DownloadResourcesThread::DownloadResourcesThread(QObject *parent)
    : QObject(parent)
{
    // The manager and the timer get no parent, because an object with a parent cannot be moved to
    // another thread. They must live on the worker thread, where they are used.
    m_manager = new QNetworkAccessManager;
    // Redirects are followed, but not from https to http.
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_manager->moveToThread(&m_thread);
    m_stallTimer = new QTimer;
    m_stallTimer->setInterval(kDefaultStallIntervalMs);
    m_stallTimer->moveToThread(&m_thread);
    moveToThread(&m_thread);
    connect(m_stallTimer, &QTimer::timeout, this, &DownloadResourcesThread::downloadTimeout);
    // This object now lives on m_thread, so tMain() runs there. It occupies the thread until the
    // worker quits, and queued calls to this object are delivered only while runDownload() is in
    // its event loop.
    connect(&m_thread, &QThread::started, this, &DownloadResourcesThread::tMain);
}

DownloadResourcesThread::~DownloadResourcesThread()
{
    qInfo() << QStringLiteral("%1 destory").arg(objectName());
    // Destroying a QThread that still runs aborts the program, so the end is awaited first.
    if (m_thread.isRunning()) {
        requestQuit();
        m_thread.wait();
    }
    // Set when the thread never ran; otherwise released on the thread itself.
    delete m_manager;
    delete m_stallTimer;
}

void DownloadResourcesThread::start()
{
    qInfo() << objectName() << "start";
    m_thread.setObjectName(objectName());
    m_thread.start();
}

bool DownloadResourcesThread::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_busy;
}

bool DownloadResourcesThread::assignTask(const QJsonObject &task)
{
    QMutexLocker lock(&m_mutex);
    if (m_busy)
        return false;
    m_task = task;
    m_busy = true;
    // The number identifies this one assignment; a stop meant for an earlier task can then be told
    // from one for this task, even when both have the same URL.
    ++m_generation;
    m_wake.wakeAll();
    return true;
}

QJsonObject DownloadResourcesThread::currentTask() const
{
    QMutexLocker lock(&m_mutex);
    return m_task;
}

void DownloadResourcesThread::stopDownloadFile(const QString &url)
{
    quint64 generation = 0;
    {
        // The stop takes two ways, because the task may not have begun. The recorded generation is
        // checked by runDownload() before it sends anything, and the queued call reaches a
        // download already in its event loop. The URL only serves the log.
        QMutexLocker lock(&m_mutex);
        if (!m_busy)
            return;
        generation = m_generation;
        m_stopGeneration = generation;
    }
    QMetaObject::invokeMethod(
        this, [this, generation, url] { stopIfCurrent(generation, url); }, Qt::QueuedConnection);
}

void DownloadResourcesThread::requestQuit()
{
    // Set before the stop, so that tMain() finds it as soon as the current download has ended.
    m_quit = true;
    stopDownloadFile(currentTask().value(QStringLiteral("url")).toString());
    // The wake-up needs the mutex: tMain() tests m_quit while holding it and gives it up only by
    // waiting, so the wake cannot fall between the test and the wait.
    QMutexLocker lock(&m_mutex);
    m_wake.wakeAll();
}

void DownloadResourcesThread::waitFinished()
{
    m_thread.wait();
}

void DownloadResourcesThread::setStallIntervalMs(int ms)
{
    // Zero or a negative value restores the default. The timer takes the value when a download
    // begins, so a running one keeps its old interval.
    m_stallIntervalMs = ms > 0 ? ms : kDefaultStallIntervalMs;
}

void DownloadResourcesThread::tMain()
{
    while (!m_quit) {
        QJsonObject task;
        quint64 generation = 0;
        {
            QMutexLocker lock(&m_mutex);
            if (m_quit)
                break;
            if (!m_busy) {
                // The wait may end through a wake, its time limit or for no reason, so the loop
                // goes round and tests the flags again.
                m_wake.wait(&m_mutex, kIdlePollMs);
                continue;
            }
            // Copied under the lock; the download itself runs without it, so isBusy() and
            // stopDownloadFile() do not block for its duration.
            task = m_task;
            generation = m_generation;
        }
        runDownload(task, generation);
    }
    // The manager and the timer belong to this thread: release them here.
    delete m_manager;
    m_manager = nullptr;
    delete m_stallTimer;
    m_stallTimer = nullptr;
    // Without this the thread's own event loop, which follows tMain(), would go on and
    // waitFinished() would never return.
    m_thread.quit();
}

void DownloadResourcesThread::runDownload(const QJsonObject &task, quint64 generation)
{
    m_url = task.value(QStringLiteral("url")).toString();
    m_dest = task.value(QStringLiteral("dest")).toString();
    m_tmpPath = m_dest + QStringLiteral(".tmp");
    m_headerPath = m_tmpPath + QStringLiteral(".header");
    m_metaPath = m_tmpPath + QStringLiteral(".meta");
    m_notWrittenBack = 0;
    m_validator.clear();
    m_fileSize = -1;
    const double taskMax = task.value(QStringLiteral("maxBytes")).toDouble(-1);
    // A missing limit, one below 1 or one of 9e18 and more gives the default; the upper test also
    // keeps the cast within the range of qint64.
    m_maxBytes = taskMax >= 1 && taskMax < 9e18 ? static_cast<qint64>(taskMax) : kDefaultMaxBytes;
    m_keepPartial = task.value(QStringLiteral("keepPartial")).toBool(true);
    m_runningGeneration = generation;
    m_downloading = true;
    {
        // The lock is given up before endDownload(), which takes the same mutex and would
        // otherwise block forever.
        QMutexLocker lock(&m_mutex);
        if (m_stopGeneration == generation) {
            // Stopped before it began: nothing to keep but the task.
            lock.unlock();
            qInfo() << QStringLiteral("%1 is stop").arg(masked(m_url));
            emit signalDownloadPasued(endDownload());
            return;
        }
    }

    const QUrl url(m_url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || m_dest.isEmpty()) {
        qWarning() << objectName() << "cannot download" << masked(m_url) << "to" << m_dest;
        emit signalDownloadFinished(false, endDownload());
        return;
    }

    m_downloadBytes = 0;
    m_downloadTotalBytes = 0;
    // Without resumes, a leftover is never continued.
    if (!m_keepPartial)
        temporaryFileOperations(DeleteFile);
    // Either there is no leftover and a new pair of files is made, or LoadHeader takes the
    // leftover's size as the point to resume from.
    if (!QFileInfo::exists(m_tmpPath)) {
        temporaryFileOperations(CreateFile);
    } else if (!temporaryFileOperations(LoadHeader)) {
        // An unreadable leftover, or one without its header file beside
        // it, cannot be resumed: start from nothing.
        m_downloadBytes = 0;
        m_downloadTotalBytes = 0;
        temporaryFileOperations(DeleteFile);
        temporaryFileOperations(CreateFile);
    }
    // Has to follow the header, because the total found there is the first guess at the file's
    // size.
    loadMeta();

    // The first request carries a range even from byte 0, so both 206 and 200 are normal answers
    // to it.
    sendRequest(true);
    // Begins as stalled: if no data has come by the first tick, the download ends there.
    m_stalled = true;
    QEventLoop loop;
    connect(this, &DownloadResourcesThread::signalStopEventLoop, &loop, &QEventLoop::quit);
    m_stallTimer->start(m_stallIntervalMs.load());
    // A quit() given before exec() would be lost, so a download that has already ended must not
    // enter the loop.
    if (m_downloading)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_stallTimer->stop();
}

void DownloadResourcesThread::sendRequest(bool ranged)
{
    QNetworkRequest request{QUrl(m_url)};
    request.setAttribute(QNetworkRequest::SynchronousRequestAttribute, false);
    if (ranged) {
        // With 1000 bytes kept this asks for "bytes=1000-". If-Range makes a server whose file has
        // changed send the whole new one with status 200, which acceptReply() handles by starting
        // over.
        request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_downloadBytes) + '-');
        // Only the version the kept bytes came from may continue them.
        if (m_downloadBytes > 0 && !m_validator.isEmpty())
            request.setRawHeader("If-Range", m_validator);
    }
    // Remembered because only a ranged request may be followed by a restart; the unranged one sent
    // by the restart fails instead, which prevents an endless loop.
    m_ranged = ranged;
    m_replyChecked = false;
    m_replyStatus = 0;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadResourcesThread::downloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadResourcesThread::readyRead);
    // An error ends with the reply's finish, which follows it.
    connect(m_reply, &QNetworkReply::finished, this, &DownloadResourcesThread::downloadFinished);
}

// Judges a reply once, from its headers, before any of its body is stored. False means that the
// download has ended or a new request has replaced this reply, so the caller must return without
// touching m_reply. Statuses other than 200 and 206 return true and are dealt with by readyRead()
// and downloadFinished().
bool DownloadResourcesThread::acceptReply()
{
    m_replyChecked = true;
    m_replyBytes = 0;
    m_replyStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing length counts as 0, and the limit is then enforced piece by piece in readyRead().
    const qint64 length = qMax<qint64>(0, m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());

    const qint64 announcedTotal = m_replyStatus == 206 ? contentRangeTotal(m_reply->rawHeader("Content-Range"))
                                                       : (m_replyStatus == 200 ? length : 0);
    // For a part, the kept bytes count as well: 600 kept and 500 to come are checked as 1100,
    // unless the announced total is larger.
    if ((m_replyStatus == 206 || m_replyStatus == 200)
        && exceedsBound(qMax(announcedTotal, (m_replyStatus == 206 ? m_downloadBytes : 0) + length)))
        return false;

    if (m_replyStatus == 206) {
        // A part must say that it starts where the kept bytes end; one
        // without Content-Range says nothing and is never appended.
        const qint64 start = contentRangeStart(m_reply->rawHeader("Content-Range"));
        // A missing Content-Range gives -1, which never equals the kept size, so it takes this
        // branch too.
        if (start != m_downloadBytes) {
            qWarning() << objectName() << "asked from" << m_downloadBytes << "but got content from" << start;
            if (m_ranged) {
                restartFromZero();
                return false;
            }
            temporaryFileOperations(DeleteFile);
            emit signalDownloadFinished(false, endDownload());
            return false;
        }
        const qint64 total = contentRangeTotal(m_reply->rawHeader("Content-Range"));
        // Compared only when both sizes are known. A different total means that the kept bytes
        // belong to another version of the file.
        if (total >= 0 && m_fileSize >= 0 && total != m_fileSize) {
            serverFileChanged("the file's size changed");
            return false;
        }
        const QByteArray validator = replyValidator();
        // Catches a server that sends a part although the validator in If-Range no longer matches;
        // without kept bytes there is nothing to mix up.
        if (m_downloadBytes > 0 && !m_validator.isEmpty() && !validator.isEmpty() && validator != m_validator) {
            serverFileChanged("the file's version changed");
            return false;
        }
        if (total >= 0)
            m_fileSize = total;
        if (!validator.isEmpty())
            m_validator = validator;
        saveMeta();
        // Never lowers a total already known, for instance when the reply gives no length.
        m_downloadTotalBytes = qMax(m_downloadTotalBytes, kHeaderSize + m_downloadBytes + length);
        return true;
    }

    if (m_replyStatus == 200) {
        // The whole file came back: what the temporary file holds is replaced.
        if (m_downloadBytes > 0)
            qInfo() << objectName() << "server sent the whole file, starting over from 0";
        m_downloadBytes = 0;
        m_downloadTotalBytes = 0;
        if (!temporaryFileOperations(DeleteFile) || !temporaryFileOperations(CreateFile)) {
            temporaryFileOperations(DeleteFile);
            emit signalDownloadFinished(false, endDownload());
            return false;
        }
        // Set only now, since CreateFile leaves just the header's size here. A length of 1000
        // gives 1008.
        m_downloadTotalBytes = kHeaderSize + length;
        m_validator = replyValidator();
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_fileSize = announced.isValid() ? announced.toLongLong() : -1;
        saveMeta();
        return true;
    }
    return true;
}

// More than a test: above the limit it deletes the temporary files and ends the download as
// failed, so a caller that gets true must return at once. Exactly the limit is still allowed.
bool DownloadResourcesThread::exceedsBound(qint64 bytes)
{
    if (bytes <= m_maxBytes)
        return false;
    qWarning() << objectName() << masked(m_url) << "is larger than" << m_maxBytes << "bytes, not downloaded";
    releaseRequest();
    temporaryFileOperations(DeleteFile);
    emit signalDownloadFinished(false, endDownload());
    return true;
}

void DownloadResourcesThread::serverFileChanged(const char *why)
{
    qWarning() << objectName() << why << "on the server, starting over from 0";
    if (m_ranged) {
        // The old version's size is forgotten, or a reply for the new file would be held against
        // it.
        m_validator.clear();
        m_fileSize = -1;
        restartFromZero();
        return;
    }
    temporaryFileOperations(DeleteFile);
    emit signalDownloadFinished(false, endDownload());
}

void DownloadResourcesThread::rangeNotSatisfiable()
{
    const qint64 total = contentRangeTotal(m_reply->rawHeader("Content-Range"));
    if (total < 0 || total != m_downloadBytes || (m_fileSize >= 0 && total != m_fileSize)) {
        serverFileChanged("the kept part does not fit the file");
        return;
    }
    // Everything was already here: only the target is missing.
    qInfo() << objectName() << "the temporary file already holds the whole file";
    m_fileSize = total;
    releaseRequest();
    const bool ok = temporaryFileOperations(Finalise);
    if (!ok)
        temporaryFileOperations(DeleteFile);
    emit signalDownloadFinished(ok, endDownload());
}

QByteArray DownloadResourcesThread::replyValidator() const
{
    // A weak ETag cannot guard a range: fall back to the date then.
    const QByteArray etag = m_reply->rawHeader("ETag").trimmed();
    // An ETag over 512 bytes is passed over like a weak one. When the date does not serve either,
    // the result is empty, and the next resume goes without If-Range.
    if (!etag.isEmpty() && !etag.startsWith("W/") && etag.size() <= 512)
        return etag;
    const QByteArray modified = m_reply->rawHeader("Last-Modified").trimmed();
    return modified.size() <= 512 ? modified : QByteArray();
}

void DownloadResourcesThread::loadMeta()
{
    m_validator.clear();
    m_fileSize = -1;
    // A total of 1008 in the header means 1000 bytes of content. The size in the meta file
    // replaces it when present, as the header's field ends at 2147483647.
    if (m_downloadTotalBytes > kHeaderSize)
        m_fileSize = m_downloadTotalBytes - kHeaderSize;
    QFile file(m_metaPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject meta = QJsonDocument::fromJson(file.read(kMetaLimit)).object();
    m_validator = meta.value(QStringLiteral("validator")).toString().toLatin1();
    const qint64 size = static_cast<qint64>(meta.value(QStringLiteral("size")).toDouble(-1));
    if (size >= 0)
        m_fileSize = size;
}

void DownloadResourcesThread::saveMeta()
{
    // QSaveFile replaces the old file only on commit(), so an interrupted write leaves the
    // previous description whole. A failure is only logged, and the download goes on.
    QSaveFile file(m_metaPath);
    const QJsonObject meta{{QStringLiteral("validator"), QString::fromLatin1(m_validator)},
                           {QStringLiteral("size"), static_cast<double>(m_fileSize)}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(meta).toJson(QJsonDocument::Compact)) < 0
        || !file.commit())
        qWarning() << objectName() << "cannot write" << m_metaPath;
}

bool DownloadResourcesThread::finaliseTarget()
{
    // An existing target is never overwritten. On this and every other failure the temporary files
    // stay, and the callers delete them.
    if (QFileInfo::exists(m_dest)) {
        qWarning() << objectName() << m_dest << "already exists";
        return false;
    }
    QFile content(m_tmpPath);
    if (!content.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = content.size();
    // An unknown size is -1 and lets any length pass.
    if (m_fileSize >= 0 && size != m_fileSize) {
        qWarning() << objectName() << "holds" << size << "bytes of a file of" << m_fileSize;
        return false;
    }
    // The target appears by a rename of the whole content, once it is on
    // disk: never as a part, not even after a power loss. Most of it is
    // there already, handed to the disk while it arrived.
    if (!syncToDisk(content))
        return false;
    content.close();
    // The rename fails when the target exists; the header file goes last,
    // so that a temporary file is never left without it.
    if (!QFile::rename(m_tmpPath, m_dest))
        return false;
    QFile::remove(m_metaPath);
    QFile::remove(m_headerPath);
    return true;
}

void DownloadResourcesThread::restartFromZero()
{
    // The old reply goes first, so that none of its signals can reach the new download. The
    // request then goes out without a range, which rules out a second restart.
    releaseRequest();
    m_downloadBytes = 0;
    m_downloadTotalBytes = 0;
    temporaryFileOperations(DeleteFile);
    temporaryFileOperations(CreateFile);
    sendRequest(false);
}

void DownloadResourcesThread::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // The sender test drops a signal from a reply that has since been replaced; before
    // acceptReply() has run, the counts are not settled yet.
    if (!m_downloading || sender() != m_reply || !m_replyChecked)
        return;
    if (m_replyStatus != 200 && m_replyStatus != 206)
        return;
    if (bytesTotal > 0)
        m_downloadTotalBytes = qMax(m_downloadTotalBytes, kHeaderSize + m_downloadBytes + bytesTotal);
    // m_downloadBytes stays at the point where this reply began, so the bytes received are added
    // to it: 1000 kept and 500 received report 1500.
    emit signalDownloadProgress(currentTask(), toSignalInt(m_downloadBytes + bytesReceived),
                                toSignalInt(m_downloadTotalBytes));
}

void DownloadResourcesThread::readyRead()
{
    if (!m_downloading || sender() != m_reply)
        return;
    // Any arriving data, even the body of an error page, tells downloadTimeout() that the
    // connection is alive.
    m_stalled = false;
    if (!m_replyChecked && !acceptReply())
        return;
    // The body of an error reply is read and dropped; downloadFinished() ends the download later.
    if (m_replyStatus != 200 && m_replyStatus != 206) {
        m_reply->readAll();
        return;
    }
    QFile file(m_tmpPath);
    // Append mode would create a missing file and store only the later bytes in it, so a temporary
    // file that has vanished counts as a failed write.
    bool written = file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Append);
    const qint64 before = m_replyBytes;
    // Through one buffer kept for the worker's life: a new array for every
    // piece (readAll) costs an allocation and its page faults per piece.
    if (m_readBuffer.size() != kReadPiece)
        m_readBuffer.resize(kReadPiece);
    while (written && m_reply->bytesAvailable() > 0) {
        const qint64 got = m_reply->read(m_readBuffer.data(), kReadPiece);
        if (got <= 0)
            break;
        // Tested before the write, so the file never grows past the limit even when no length was
        // announced. The reply is gone when this returns true.
        if (exceedsBound(m_downloadBytes + m_replyBytes + got))
            return;
        written = file.write(m_readBuffer.constData(), got) == got;
        if (written)
            m_replyBytes += got;
    }
    if (written) {
        writeBehind(file, m_replyBytes - before);
        return;
    }
    qWarning() << objectName() << "cannot write" << m_tmpPath;
    // Closed first, because Windows does not delete a file that is open.
    file.close();
    temporaryFileOperations(DeleteFile);
    emit signalDownloadFinished(false, endDownload());
}

void DownloadResourcesThread::downloadFinished()
{
    if (!m_downloading || sender() != m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        downloadError(m_reply->error());
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qInfo() << QStringLiteral("download code = %1").arg(status);
    if (status != 200 && status != 206) {
        temporaryFileOperations(DeleteFile);
        emit signalDownloadFinished(false, endDownload());
        return;
    }
    // A reply with an empty body may never emit readyRead(), so its headers are judged here at the
    // latest.
    if (!m_replyChecked && !acceptReply())
        return;
    // Data can still be waiting when the reply finishes. Storing it may itself end the download,
    // hence the test that follows.
    if (m_reply->bytesAvailable() > 0) {
        readyRead();
        if (!m_downloading)
            return;
    }
    // A body shorter than announced is a dropped connection, even when the
    // reply ends without an error: keep the data for a later resume.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 announced and 400 stored, the 400 bytes can be continued by the next request for
    // the same target.
    if (announced.isValid() && m_replyBytes < announced.toLongLong()) {
        qWarning() << objectName() << "body ended after" << m_replyBytes << "of" << announced.toLongLong() << "bytes";
        keepOrDiscardPartial();
        emit signalDownloadFinished(false, endDownload());
        return;
    }
    const bool ok = temporaryFileOperations(Finalise);
    if (!ok)
        temporaryFileOperations(DeleteFile);
    emit signalDownloadFinished(ok, endDownload());
}

void DownloadResourcesThread::downloadError(QNetworkReply::NetworkError code)
{
    qInfo() << QStringLiteral("download code = %1").arg(int(code));
    // Status 416 comes in as a network error but may mean that all the content is here, so it is
    // handled before the error code.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 416) {
        rangeNotSatisfiable();
        return;
    }
    // Only a connection closed by the server keeps the part already stored, after fetching what
    // the reply still holds; other errors delete it.
    if (code == QNetworkReply::RemoteHostClosedError) {
        if (m_reply->bytesAvailable() > 0) {
            readyRead();
            if (!m_downloading)
                return;
        }
        keepOrDiscardPartial();
    } else {
        temporaryFileOperations(DeleteFile);
    }
    emit signalDownloadFinished(false, endDownload());
}

void DownloadResourcesThread::downloadTimeout()
{
    if (!m_downloading)
        return;
    // Each tick sets the flag and readyRead() clears it, so a download ends at the first tick with
    // no data since the one before. A silence thus lasts between one and two intervals.
    if (!m_stalled) {
        m_stalled = true;
        qInfo() << objectName() << "downloading";
        return;
    }
    keepOrDiscardPartial();
    const QString dest = m_dest;
    emit signalDownloadFinished(false, endDownload());
    qWarning() << QStringLiteral("%1 download timeout").arg(dest);
}

void DownloadResourcesThread::stopIfCurrent(quint64 generation, const QString &url)
{
    // A queued stop can outlive its download and be delivered in the event loop of the next one.
    // The generation tells them apart, so the new download is not stopped by mistake.
    if (!m_downloading || generation != m_runningGeneration) {
        qInfo() << objectName() << "ignores a stop of a download that already ended:" << masked(url);
        return;
    }
    qInfo() << QStringLiteral("%1 is stop").arg(masked(url));
    if (m_reply && m_replyChecked && m_reply->bytesAvailable() > 0) {
        readyRead();
        if (!m_downloading)
            return;
    }
    keepOrDiscardPartial();
    emit signalDownloadPasued(endDownload());
}

void DownloadResourcesThread::keepOrDiscardPartial()
{
    // A kept part gets its header brought up to date, which the next LoadHeader needs; a task with
    // "keepPartial" false leaves nothing behind.
    temporaryFileOperations(m_keepPartial ? WriteHeader : DeleteFile);
}

QJsonObject DownloadResourcesThread::endDownload()
{
    // Callers pass the result of this function to their final signal, so by the time that signal
    // goes out the worker is already free and can take a new task. The task is handed back because
    // m_task is emptied here.
    releaseRequest();
    clearState();
    QJsonObject task;
    {
        QMutexLocker lock(&m_mutex);
        task = m_task;
        m_task = QJsonObject();
        m_busy = false;
    }
    emit signalStopEventLoop();
    return task;
}

void DownloadResourcesThread::clearState()
{
    m_downloading = false;
    m_stalled = true;
    m_downloadBytes = 0;
    m_downloadTotalBytes = 0;
    m_replyChecked = false;
    m_replyStatus = 0;
}

void DownloadResourcesThread::releaseRequest()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // enter downloadFinished() again. deleteLater() is needed because this may run inside one of
    // the reply's own signals.
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void DownloadResourcesThread::writeBehind(QFileDevice &file, qint64 written)
{
    // Counts over several calls: 5 MiB stays below the threshold of 8, another 4 make 9 MiB, which
    // are handed over together, and the count begins again.
    m_notWrittenBack += written;
    if (m_notWrittenBack < kWriteBehind)
        return;
    startWriteBack(file, m_notWrittenBack);
    m_notWrittenBack = 0;
}

bool DownloadResourcesThread::writeHeaderFields(qint64 first, qint64 second)
{
    QFile file(m_headerPath);
    // ReadWrite creates the file when missing and does not cut an existing one, so the eight bytes
    // are overwritten in place.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    uchar header[kHeaderSize];
    // Two little-endian 32-bit numbers: content plus header in bytes 0 to 3, the total in bytes 4
    // to 7. A part of 400 out of 1000 is stored as 408 and 1008.
    qToLittleEndian<qint32>(toField(first), header);
    qToLittleEndian<qint32>(toField(second), header + 4);
    return file.seek(0) && file.write(reinterpret_cast<const char *>(header), kHeaderSize) == kHeaderSize;
}

bool DownloadResourcesThread::removeTemporaryFiles()
{
    // The description goes first, so that it cannot outlast the content it vouches for. Having
    // nothing to delete counts as success; if the content cannot be removed, its header stays as
    // well.
    QFile::remove(m_metaPath);
    if (QFileInfo::exists(m_tmpPath) && !QFile::remove(m_tmpPath))
        return false;
    // Only once the temporary file is gone: it never stays without it.
    QFile::remove(m_headerPath);
    return true;
}

bool DownloadResourcesThread::temporaryFileOperations(int operation)
{
    switch (operation) {
    case CreateFile: {
        // A description of an earlier file must not vouch for a new one.
        QFile::remove(m_metaPath);
        // An existing file is refused, not emptied, so callers run DeleteFile first.
        QFile file(m_tmpPath);
        if (file.exists())
            return false;
        // The header file first: a temporary file always has one beside it.
        const bool ok = writeHeaderFields(m_downloadBytes, m_downloadTotalBytes)
                        && file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // Set after the header was written: the file on disk still holds the old total, while the
        // count in memory now covers the header alone.
        m_downloadTotalBytes = kHeaderSize;
        return ok;
    }
    case WriteHeader: {
        const QFileInfo info(m_tmpPath);
        if (!info.exists())
            return false;
        // The first field is the content's size and the header's.
        return writeHeaderFields(info.size() + kHeaderSize, m_downloadTotalBytes);
    }
    case LoadHeader: {
        QFile file(m_tmpPath);
        QFile headerFile(m_headerPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray header = headerFile.open(QIODevice::ReadOnly) ? headerFile.read(kHeaderSize) : QByteArray();
        // A header that is missing or shorter than eight bytes makes the leftover useless, and
        // runDownload() then deletes it.
        if (header.size() < kHeaderSize) {
            qInfo() << objectName() << m_tmpPath << "has no header beside it, starting over from 0";
            return false;
        }
        // The content already there decides where to resume: a file left
        // by a crash still has an outdated header.
        const qint64 size = file.size();
        // A crash leaves the header as CreateFile wrote it, with zeros; 700 bytes of content still
        // resume at 700, as the header's first field is not read.
        m_downloadBytes = size;
        // A negative total from a damaged header becomes 0, which loadMeta() treats as unknown.
        m_downloadTotalBytes = qMax<qint64>(0, qFromLittleEndian<qint32>(header.constData() + 4));
        qInfo() << "m_downloadBytes =" << m_downloadBytes << "m_downloadTotalBytes =" << m_downloadTotalBytes
                << "allbyteArray =" << size + kHeaderSize;
        return true;
    }
    case Finalise:
        return finaliseTarget();
    case DeleteFile:
        return removeTemporaryFiles();
    default:
        qWarning() << "DownloadResourcesThread::temporaryFileOperations"
                   << "operation is invalid";
        return false;
    }
}
