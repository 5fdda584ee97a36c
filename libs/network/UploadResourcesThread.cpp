/*
 * Uploads queued files one at a time on a worker thread. The owner's thread appends tasks, sets
 * flags and emits wake-up signals; the worker's loop, tmain, takes a task, gets a storage token
 * unless it holds one, asks for an upload address and posts the file there as a form. Requests are
 * waited for in nested event loops that the wake-up signals can end. Queue, run flags and token
 * headers each have their own mutex. An interrupted task returns to the head of the queue, and a
 * finished one leaves through sglUploadFinished.
 */
#include "network/UploadResourcesThread.h"

#include "common/LogMask.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
const char kSignaturePath[] = "api/upload/post/signature";
// Used when version.ini names no token path.
const char kDefaultTokenApi[] = "tav/teacher/tool/storage/token";
constexpr int kTokenRejected = 10002;

// Lets paths be appended directly. An empty host stays empty instead of becoming a lone slash, so
// storageBase can still tell that none is set.
QString withSlash(QString host)
{
    if (!host.isEmpty() && !host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

// "errorCode" as a number; -1 when absent or not a number.
int errorCodeOf(const QJsonObject &object)
{
    // The number may come as JSON number or as text: 10002 and "10002" both give 10002, while 1.5
    // or "abc" gives -1. As -1 is not 0, callers treat an answer without a usable code as a
    // failure.
    const QJsonValue v = object.value(QStringLiteral("errorCode"));
    if (v.isDouble())
        return v.toInt(-1);
    if (v.isString()) {
        bool ok = false;
        const int code = v.toString().toInt(&ok);
        return ok ? code : -1;
    }
    return -1;
}

// For log lines. The object goes through LogMask::mask first, because answers that carry the
// storage token are logged this way too.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}
} // namespace

// Chooses what a failed task reports: the JSON object, else the body as text, else the network
// error's text if the body is empty.
QJsonValue UploadResourcesThread::Answer::asResult() const
{
    // After a network error (HTTP errors included) the body is kept as text.
    if (isObject && error == QNetworkReply::NoError)
        return object;
    if (!body.isEmpty())
        return QString::fromUtf8(body);
    return errorText;
}

// getHeaderFromSetting reads m_iniPath while the members are being initialised, so m_iniPath has
// to come before m_tokenHeaderNames.
UploadResourcesThread::UploadResourcesThread(const QString &iniPath)
    : m_iniPath(iniPath)
    , m_tokenHeaderNames(getHeaderFromSetting())
{
    // From here on the slots of this object run on m_thread, and signals emitted by the owner's
    // thread are queued to it. The object must have no parent, or Qt refuses the move.
    moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, this, &UploadResourcesThread::tmain);
    connect(this, &UploadResourcesThread::sglHttpError, this, &UploadResourcesThread::slotHttpError);
    // Wake-ups reach the waits through this object, which outlives the
    // thread: a wait's own loop, connected to the owner's signals, could be
    // destroyed on this thread while the owner's thread was queueing a
    // wake-up for it, and Qt then loses the call it was queueing.
    connect(this, &UploadResourcesThread::sglQuitEventLoop, this, &UploadResourcesThread::endWorkWait);
    connect(this, &UploadResourcesThread::sglStopEventLoop, this, &UploadResourcesThread::endEveryWait);
    for (const QByteArray &name : m_tokenHeaderNames)
        m_tokenHeaders.append({name, QByteArray()});
}

// The flags are set before the signals go out: a wait that wakes up checks them, and would simply
// wait again if they still allowed work. The thread has to end before the members it uses are
// destroyed.
UploadResourcesThread::~UploadResourcesThread()
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_running = false;
        m_stopping = true;
    }
    emit sglStopEventLoop();
    emit sglQuitEventLoop();
    m_thread.wait();
    qInfo() << "upload thread is finish";
}

// A first pause of 0 is raised to 1, as doubling 0 would never lengthen it. A maximum below the
// first pause is raised to it: 500 and 100 give 500 and 500.
void UploadResourcesThread::setTokenRetryIntervalMs(int firstMs, int maxMs)
{
    m_retryFirstMs = qMax(1, firstMs);
    m_retryMaxMs = qMax(m_retryFirstMs.load(), maxMs);
}

QString UploadResourcesThread::getResHost() const
{
    return withSlash(NetworkSettings::value(m_iniPath, QStringLiteral("Host/resHost"), QString()).toString());
}

QString UploadResourcesThread::storageBase() const
{
    const QString host = NetworkSettings::value(m_iniPath, QStringLiteral("Host/storageHost"), QString()).toString();
    return host.isEmpty() ? getResHost() : withSlash(host);
}

QString UploadResourcesThread::tokenUrl() const
{
    QString api = NetworkSettings::value(m_iniPath, QStringLiteral("Api/tokenApi"), QString()).toString();
    if (api.isEmpty())
        api = QString::fromLatin1(kDefaultTokenApi);
    // getResHost already ends in a slash, so "/a/b" is cut to "a/b" to avoid a double one.
    while (api.startsWith(QLatin1Char('/')))
        api.remove(0, 1);
    return getResHost() + api;
}

QList<QByteArray> UploadResourcesThread::getHeaderFromSetting() const
{
    const QString value = NetworkSettings::value(m_iniPath, QStringLiteral("Header/tokenHeader"), QString()).toString();
    const QStringList names = value.split(QLatin1Char(' '));
    qInfo() << "token headers:" << names;
    QList<QByteArray> headers;
    // Two spaces in a row make split return an empty name, which cannot be a header and is
    // dropped.
    for (const QString &name : names) {
        if (!name.isEmpty())
            headers.append(name.toLocal8Bit());
    }
    return headers;
}

// Called from the owner's thread while the worker may be building a request. The set of names is
// fixed at construction, so a value for another name is ignored.
void UploadResourcesThread::setTokenHeader(const QByteArray &name, const QByteArray &value)
{
    QMutexLocker lock(&m_headerMutex);
    for (auto &header : m_tokenHeaders) {
        if (header.first == name)
            header.second = value;
    }
}

QList<QPair<QByteArray, QByteArray>> UploadResourcesThread::tokenHeaders() const
{
    // Returns a copy, so the lock is not held while the request is built.
    QMutexLocker lock(&m_headerMutex);
    return m_tokenHeaders;
}

void UploadResourcesThread::startUpload(const QJsonObject &task)
{
    enqueueTask(task);
    bool startThread = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // Tested under the same lock in which tmain clears m_loopActive. Either the loop is still
        // active and will see m_running as true, or it has given up and a new start is made; a
        // task cannot fall between the two.
        if (m_stopping)
            return;
        m_running = true;
        if (!m_loopActive) {
            m_loopActive = true;
            startThread = true;
        }
    }
    if (startThread) {
        // A loop that has just ended may still be leaving its thread.
        m_thread.wait();
        // start() on a thread that is still running would do nothing, hence the wait before it.
        m_thread.start();
    }
}

// Ends the wait for work or for a token retry, but not a request under way: that task runs on to
// its result unless it next has to wait for a token retry. Queued tasks stay and are taken up by
// the next startUpload.
void UploadResourcesThread::stopUpload(const QString &)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_running = false;
    }
    emit sglQuitEventLoop();
}

void UploadResourcesThread::enqueueTask(const QJsonObject &task)
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.append(task);
    }
    // Emitted after the task is in the queue, so the woken loop finds it there.
    emit sglQuitEventLoop();
}

bool UploadResourcesThread::takeNextTask()
{
    QMutexLocker lock(&m_queueMutex);
    if (m_queue.isEmpty())
        return false;
    m_currentTask = m_queue.takeFirst();
    m_localPath = m_currentTask.value(QStringLiteral("localPath")).toString();
    m_fileName = QFileInfo(m_localPath).fileName();
    return true;
}

// Goes to the front, so that an interrupted task is the first one taken after a restart and the
// order of the queue is kept.
void UploadResourcesThread::putBackCurrentTask()
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.prepend(m_currentTask);
    m_currentTask = QJsonObject();
}

bool UploadResourcesThread::keepGoing() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_running && !m_stopping;
}

// Runs on the worker thread, out of the very loop it ends. Between waits m_workWait is null and
// the call does nothing.
void UploadResourcesThread::endWorkWait()
{
    if (m_workWait)
        m_workWait->quit();
}

void UploadResourcesThread::endEveryWait()
{
    endWorkWait();
    if (m_answerWait)
        m_answerWait->quit();
}

void UploadResourcesThread::waitForWork()
{
    QEventLoop loop;
    // Registered before the queue is checked, so a wake-up delivered by exec finds the loop.
    // Declared after loop, it is undone first and m_workWait never points to a destroyed loop.
    const QScopedValueRollback<QEventLoop *> waiting(m_workWait, &loop);
    {
        // A task queued before this wait began is seen here; one queued
        // after it ends the wait through endWorkWait.
        QMutexLocker lock(&m_queueMutex);
        if (!m_queue.isEmpty())
            return;
    }
    if (!keepGoing())
        return;
    // May return without a new task, for instance on a wake-up left over from an earlier one;
    // tmain just checks flags and queue again.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Started by the thread's started signal and run on the worker. The manager is made here because a
// QNetworkAccessManager must be used in the thread it belongs to.
void UploadResourcesThread::tmain()
{
    resetManager();
    for (;;) {
        {
            QMutexLocker lock(&m_stateMutex);
            if (!m_running || m_stopping) {
                m_loopActive = false;
                break;
            }
        }
        if (takeNextTask())
            processCurrentTask();
        else
            waitForWork();
    }
    qInfo() << "upload loop ends";
    // The manager belongs to this thread; a later start makes a new one.
    delete m_manager;
    m_manager = nullptr;
    // Without this the thread would go on into its own event loop after tmain returns, and the
    // next startUpload would wait for it without end.
    m_thread.quit();
}

// Takes one task to a result or puts it back. The token is kept between tasks, so getToken is
// called only for the first one or after a rejection. An undefined failure after getUploadInfo
// means that the upload address is ready.
void UploadResourcesThread::processCurrentTask()
{
    for (int attempt = 1;; ++attempt) {
        if (!m_tokenValid) {
            QJsonValue failure(QJsonValue::Undefined);
            const Step step = getToken(&failure);
            if (step == Step::Interrupted) {
                putBackCurrentTask();
                return;
            }
            if (!m_tokenValid) {
                sendUploadResult(false, failure);
                return;
            }
        }
        QJsonValue failure(QJsonValue::Undefined);
        bool tokenRejected = false;
        const Step step = getUploadInfo(&failure, &tokenRejected);
        if (step == Step::Interrupted) {
            putBackCurrentTask();
            return;
        }
        if (tokenRejected) {
            // getUploadInfo has cleared m_tokenValid, so the next round fetches a fresh token.
            // With a limit of 3, rejections one and two lead to another round and the third is
            // reported.
            if (attempt < kMaxSignAttempts)
                continue;
            qWarning() << "signature still rejected after" << attempt << "tries";
            sendUploadResult(false, failure);
            return;
        }
        if (step == Step::Done && failure.isUndefined())
            uploadFile();
        else
            sendUploadResult(false, failure);
        return;
    }
}

// Repeats the request until some HTTP answer comes. An answer ends it with Done whether the token
// was granted or refused, and the caller tells the two apart by m_tokenValid.
UploadResourcesThread::Step UploadResourcesThread::getToken(QJsonValue *failure)
{
    int backoff = m_retryFirstMs;
    for (;;) {
        QNetworkRequest request{QUrl(tokenUrl())};
        request.setAttribute(QNetworkRequest::SynchronousRequestAttribute, false);
        // The values as the owner last handed them in, a refresh made during
        // the retries included.
        for (const auto &header : tokenHeaders()) {
            request.setRawHeader(header.first, header.second);
            qInfo() << "header =" << QString::fromLocal8Bit(header.first) << "value =" << kwo::LogMask::kHidden;
        }
        const Answer answer = waitForAnswer(manager()->get(request));
        if (!answer.finished)
            return Step::Interrupted;
        if (answer.answered) {
            if (answer.isObject && answer.object.value(QStringLiteral("success")).toBool()) {
                const QJsonObject data = answer.object.value(QStringLiteral("data")).toObject();
                m_storageToken = data.value(QStringLiteral("token")).toString();
                m_businessKey = data.value(QStringLiteral("businessKey")).toString();
                m_tokenValid = true;
                qInfo() << "storage token obtained:" << compact(answer.object);
            } else {
                m_tokenValid = false;
                *failure = answer.asResult();
                qWarning() << "storage token refused:" << kwo::LogMask::maskText(QString::fromUtf8(answer.body));
            }
            return Step::Done;
        }
        qWarning() << "storage token request failed:" << answer.errorText << "retry in" << backoff << "ms";
        if (!waitBeforeTokenRetry(backoff))
            return Step::Interrupted;
        // With 100 ms first and 350 ms at most, the pauses are 100, 200, 350, 350 and so on.
        backoff = qMin(backoff * 2, m_retryMaxMs.load());
    }
}

bool UploadResourcesThread::waitBeforeTokenRetry(int ms)
{
    QTimer timer;
    // Needed by the loop below: a repeating timer would stay active after its time-out and the
    // wait would not end.
    timer.setSingleShot(true);
    QEventLoop loop;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Being registered as the work wait lets stopUpload cut the pause short.
    const QScopedValueRollback<QEventLoop *> waiting(m_workWait, &loop);
    timer.start(ms);
    // New tasks wake the loop too: wait on until the time is up.
    while (keepGoing() && timer.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return keepGoing();
}

// Asks for the upload address of the current file, sending its name but not its content. It
// returns Retry only when the token was rejected; failure stays untouched on success and on
// interruption.
UploadResourcesThread::Step UploadResourcesThread::getUploadInfo(QJsonValue *failure, bool *tokenRejected)
{
    QJsonObject file;
    file.insert(QStringLiteral("fileNameOrSuffix"), m_fileName);
    QJsonObject body;
    body.insert(QStringLiteral("businessKey"), m_businessKey);
    body.insert(QStringLiteral("needShortURL"), true);
    body.insert(QStringLiteral("uploadFiles"), QJsonArray{file});
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact).trimmed();

    QNetworkRequest request{QUrl(storageBase() + QLatin1String(kSignaturePath))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Storage-Authorization", m_storageToken.toUtf8());
    qInfo() << "signature request:" << request.url().toString() << compact(body);

    const Answer answer = waitForAnswer(manager()->post(request, data));
    if (!answer.finished)
        return Step::Interrupted;
    if (answer.error != QNetworkReply::NoError || !answer.isObject) {
        qWarning() << "signature failed:" << answer.errorText << kwo::LogMask::maskText(QString::fromUtf8(answer.body));
        *failure = answer.asResult();
        return Step::Done;
    }
    const int code = errorCodeOf(answer.object);
    if (code == kTokenRejected) {
        qWarning() << "storage token rejected, fetching a new one";
        m_tokenValid = false;
        *tokenRejected = true;
        *failure = answer.object;
        return Step::Retry;
    }
    // Catches a missing errorCode as well, which errorCodeOf returns as -1.
    if (code != 0) {
        qWarning() << "signature refused:" << compact(answer.object);
        *failure = answer.object;
        return Step::Done;
    }
    QUrl url;
    QJsonArray fields;
    // With a missing or empty list url stays empty and is caught below. If there are several
    // entries, the last one counts.
    for (const QJsonValue &entry : answer.object.value(QStringLiteral("body")).toArray()) {
        const QJsonObject info = entry.toObject().value(QStringLiteral("uploadInfo")).toObject();
        url = QUrl(info.value(QStringLiteral("url")).toString());
        fields = info.value(QStringLiteral("bodyArrs")).toArray();
    }
    if (!url.isValid() || url.isEmpty()) {
        // Without this task's own upload place there is nothing to send.
        qWarning() << "signature gave no upload address:" << compact(answer.object);
        *failure = answer.object;
        return Step::Done;
    }
    // A marker for uploadFile, which puts the file's content in place of this entry, under the
    // form name "file" and after the fields from the answer.
    fields.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("fileKey")},
                              {QStringLiteral("value"), QStringLiteral("file")}});
    // Stored only once the address has passed the checks, so a failed request leaves no half-set
    // upload place.
    m_uploadUrl = url;
    m_bodyArrs = fields;
    return Step::Done;
}

// Builds the form from m_bodyArrs and posts it, so getUploadInfo must have succeeded for this same
// task just before.
void UploadResourcesThread::uploadFile()
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QJsonValue &value : qAsConst(m_bodyArrs)) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(QStringLiteral("key")).toString();
        // Through QVariant a number is turned into text as well, 5 into "5"; QJsonValue::toString
        // would give an empty string for it.
        const QString fieldValue = entry.value(QStringLiteral("value")).toVariant().toString();
        QHttpPart part;
        if (key != QLatin1String("fileKey")) {
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data;name=\"%1\"").arg(key));
            part.setBody(fieldValue.toUtf8());
        } else {
            // QHttpPart does not own its device, and the file is read while the request runs. As a
            // child of multiPart it lives long enough, and is deleted with it when opening fails.
            auto *file = new QFile(m_localPath, multiPart);
            if (!file->open(QIODevice::ReadOnly)) {
                qWarning() << "file does not exist:" << m_localPath;
                delete multiPart;
                sendUploadResult(false, QStringLiteral("file does not exist"));
                return;
            }
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data;name=\"%1\";filename=\"%2\"").arg(fieldValue, m_fileName));
            part.setBodyDevice(file);
        }
        multiPart->append(part);
    }
    QNetworkReply *reply = manager()->post(QNetworkRequest(m_uploadUrl), multiPart);
    // Ties the form and its file to the reply, so the deleteLater in waitForAnswer frees all
    // three.
    multiPart->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &UploadResourcesThread::slotUploadProcess);
    const Answer answer = waitForAnswer(reply);
    if (!answer.finished) {
        putBackCurrentTask();
        return;
    }
    if (answer.error != QNetworkReply::NoError || !answer.isObject) {
        qWarning() << "upload failed:" << answer.errorText << kwo::LogMask::maskText(QString::fromUtf8(answer.body));
        sendUploadResult(false, answer.asResult());
        return;
    }
    // HTTP success alone is not enough: the answer must also carry errorCode 0.
    sendUploadResult(errorCodeOf(answer.object) == 0, answer.object);
}

// Waits for the reply, reads everything needed into an Answer and disposes of the reply, which
// callers must not touch afterwards. Without a result finished is false, which happens only when
// this object is being destroyed.
UploadResourcesThread::Answer UploadResourcesThread::waitForAnswer(QNetworkReply *reply)
{
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const QScopedValueRollback<QEventLoop *> waiting(m_answerWait, &loop);
    // A stop signal may have been handled in an earlier wait and would not come again, so
    // m_stopping is checked before going into the loop.
    if (!reply->isFinished() && !m_stopping)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    Answer answer;
    answer.finished = reply->isFinished();
    if (!answer.finished) {
        // Keeps the abort from reporting progress for a request that is being dropped.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        return answer;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Any HTTP status counts, a 404 too. It is missing when no server answered, for example on a
    // refused connection, and only then does getToken retry.
    answer.answered = status.isValid();
    answer.error = reply->error();
    answer.errorText = reply->errorString();
    answer.body = reply->readAll();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
    answer.isObject = parseError.error == QJsonParseError::NoError && doc.isObject();
    if (answer.isObject)
        answer.object = doc.object();
    if (answer.errorText.isEmpty() && !answer.isObject)
        answer.errorText = QStringLiteral("unreadable reply");
    reply->deleteLater();
    return answer;
}

void UploadResourcesThread::slotHttpFinished(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::UnknownNetworkError)
        emit sglHttpError(reply->error());
}

void UploadResourcesThread::slotHttpError(QNetworkReply::NetworkError codeError)
{
    // The manager is replaced before the next request, not while its
    // reply is still being read.
    if (codeError == QNetworkReply::UnknownNetworkError)
        m_resetPending = true;
}

// Each request must get its manager here, as this is where a pending reset is carried out.
// Deleting a manager deletes its replies too; by now waitForAnswer has read the previous one.
QNetworkAccessManager *UploadResourcesThread::manager()
{
    if (m_resetPending)
        resetManager();
    return m_manager;
}

void UploadResourcesThread::resetManager()
{
    if (m_manager)
        qWarning() << "network access manager reset";
    m_resetPending = false;
    delete m_manager;
    m_manager = new QNetworkAccessManager;
    connect(m_manager, &QNetworkAccessManager::finished, this, &UploadResourcesThread::slotHttpFinished);
}

void UploadResourcesThread::slotUploadProcess(qint64 bytesSent, qint64 bytesTotal)
{
    // Cut down to a whole percentage: 1 of 3 bytes gives 33. An unknown total (-1) or an empty one
    // gives 0 and avoids a division by zero.
    const int progress = bytesTotal > 0 ? int(float(bytesSent) / float(bytesTotal) * 100) : 0;
    const QString name = sender() ? sender()->objectName() : QString();
    emit sglUploadProcess(QJsonObject{{name, QStringLiteral("uploading")}}, progress);
}

// Hands back the task as it was queued, with uploadResult added, so that listeners can match it to
// their request.
void UploadResourcesThread::sendUploadResult(bool success, const QJsonValue &result)
{
    QJsonObject task = m_currentTask;
    task.insert(QStringLiteral("uploadResult"), result);
    m_currentTask = QJsonObject();
    qInfo() << "upload result" << success << compact(task);
    emit sglUploadFinished(success, task);
}
