/*
 * Sends one channel's store to the collector, on a timer or on request, and settles each batch by
 * the answer. Normal dots leave the store when sent and wait in m_batches, from where a failure
 * puts them back. Fast events stay queued and are removed from the front once confirmed, so only
 * one fast batch may be under way. Each reply gets an HttpAPIReply as its watchdog, whose end
 * leads to onUploadDotsFinished().
 */
#include "dotbook/ET_HttpAPI.h"

#include "dotbook/DataModel.h"
#include "dotbook/DotbookSettings.h"
#include "dotbook/HttpAPIReply.h"
#include "common/LogMask.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace dotbook {

namespace {
// Shared by all uploaders: a failure on one channel uses up the immediate retry that the next
// failure on the other would have had.
int g_failureCount = 0;

const char *const kPointPath = "collect/point/addPoint";
const char *const kFastPath = "collect/log/multi/v2/online?strict=false";

QNetworkRequest jsonRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

QJsonObject dotObject(const DotRecord &dot)
{
    QJsonObject object;
    object.insert(QStringLiteral("aad"), dot.aad);
    // Widened because QJsonValue has no unsigned constructor and a quint32 would be ambiguous.
    object.insert(QStringLiteral("time"), static_cast<qint64>(dot.time));
    object.insert(QStringLiteral("role"), dot.role);
    object.insert(QStringLiteral("class_id"), dot.class_id);
    object.insert(QStringLiteral("type"), dot.type);
    if (!dot.pp1.isEmpty())
        object.insert(QStringLiteral("pp1"), dot.pp1);
    return object;
}
} // namespace

// The host is read once here; a later change in version.ini takes effect only through
// setCollectorHost().
ET_HttpAPI::ET_HttpAPI(Enum_Data mode, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_mode(mode)
    , m_collectorHost(DotbookSettings::collectorHost())
{
    connect(&m_timer, &QTimer::timeout, this, &ET_HttpAPI::onUploadDots);
}

ET_HttpAPI::~ET_HttpAPI()
{
    // Requests still in flight are dropped with their watchdogs.
    const QList<HttpAPIReply *> pending = m_batches.keys();
    // watch() gives the watchdogs no parent, so they have to be deleted here.
    qDeleteAll(pending);
    delete m_fastWatchdog.data();
}

void ET_HttpAPI::setCollectorHost(const QString &host)
{
    m_collectorHost = host;
    if (!m_collectorHost.isEmpty() && !m_collectorHost.endsWith(QLatin1Char('/')))
        m_collectorHost += QLatin1Char('/');
}

void ET_HttpAPI::setBackoff(int stepMs, int maxMs)
{
    m_backoffStepMs = qMax(0, stepMs);
    // The cap never lies below the step: setBackoff(5000, 1000) makes both 5000.
    m_maxBackoffMs = qMax(m_backoffStepMs, maxMs);
}

void ET_HttpAPI::setMaxBatchEvents(int count)
{
    m_maxBatchEvents = qMax(1, count);
    // Only lowers the current limit; one already halved by rejections grows back through
    // confirmations.
    m_batchLimit = qMin(m_batchLimit, m_maxBatchEvents);
}

qint64 ET_HttpAPI::backoffRemainingMs() const
{
    return m_retryAt.remainingTime() > 0 ? m_retryAt.remainingTime() : 0;
}

int ET_HttpAPI::failureCount()
{
    return g_failureCount;
}

void ET_HttpAPI::setFailureCount(int count)
{
    g_failureCount = count;
}

void ET_HttpAPI::onStart(QObject *data_model)
{
    // A null object or one of another type leaves no store, and uploads then do nothing. A
    // repeated start replaces the store and restarts the interval.
    m_store = qobject_cast<DataModel *>(data_model);
    m_timer.start(m_uploadIntervalMs);
}

void ET_HttpAPI::onUploadDots()
{
    if (m_mode == Dot_Data)
        uploadDots();
    else
        uploadEvents();
}

void ET_HttpAPI::uploadDots()
{
    if (!m_store)
        return;
    // Swapped before the check, so the list that was receiving is drained now while new dots go to
    // the other. A failed batch is put back into the receiving list and goes out after the next
    // swap.
    m_store->swapLists();
    if (m_store->drainEmpty())
        return;

    const ETPublicParam param = m_store->publicParam();
    QJsonObject batch;
    batch.insert(QStringLiteral("u2"), param.u2);
    batch.insert(QStringLiteral("rpad"), param.rpad);
    batch.insert(QStringLiteral("channelType"), param.channelType);
    batch.insert(QStringLiteral("os"), param.os);
    batch.insert(QStringLiteral("pd"), param.pd);
    batch.insert(QStringLiteral("app_ver"), param.app_ver);

    QList<DotRecord> dots;
    QJsonArray data;
    // The log gets the same batch with secrets hidden inside each data text.
    QJsonArray logData;
    bool ok = true;
    for (DotRecord dot = m_store->takeFirstDot(&ok); ok; dot = m_store->takeFirstDot(&ok)) {
        if (dot.aad.isEmpty())
            continue;
        data.append(dotObject(dot));
        dots.append(dot);
        // Masked only after the dot was copied into data and dots; any earlier, the collector or a
        // later attempt would get the hidden text.
        dot.pp1 = kwo::LogMask::maskText(dot.pp1);
        logData.append(dotObject(dot));
    }
    QJsonObject logBatch = batch;
    batch.insert(QStringLiteral("data"), data);
    logBatch.insert(QStringLiteral("data"), logData);

    const QByteArray body = QJsonDocument(batch).toJson(QJsonDocument::Compact);
    qDebug() << QStringLiteral("post:%1").arg(
        QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(logBatch)).toJson(QJsonDocument::Compact)));
    QNetworkReply *reply = m_manager->post(jsonRequest(m_collectorHost + QLatin1String(kPointPath)), body);
    watch(reply, dots);
}

void ET_HttpAPI::uploadEvents()
{
    if (!m_store || m_store->eventsEmpty())
        return;
    // One fast batch at a time: a second one would send the same events
    // again before the first is confirmed.
    if (m_fastWatchdog) {
        qDebug() << "Dotbook: fast batch still unanswered, upload skipped";
        return;
    }
    if (backoffRemainingMs() > 0) {
        qDebug() << "Dotbook: collector unavailable, next fast upload in" << backoffRemainingMs() << "ms";
        return;
    }

    // Copied, not taken: the events stay queued until fastConfirmed() removes them, so a failure
    // has nothing to put back.
    const QList<QJsonObject> events = m_store->events().mid(0, m_batchLimit);
    m_droppedAtSend = m_store->droppedEventCount();
    QJsonArray eventArray;
    for (const QJsonObject &event : events)
        eventArray.append(event);
    QJsonObject batch;
    batch.insert(QStringLiteral("appId"), m_store->appId());
    batch.insert(QStringLiteral("businessId"), m_store->businessId());
    batch.insert(QStringLiteral("common"), m_store->common());
    batch.insert(QStringLiteral("event"), eventArray);
    m_sentCount = events.size();

    const QJsonObject logBatch = kwo::LogMask::mask(batch);
    qDebug() << "send json data(ji su da dian):" << logBatch;
    const QByteArray body = QJsonDocument(batch).toJson(QJsonDocument::Compact);
    qDebug() << QStringLiteral("post(ji su da dian):%1")
                    .arg(QString::fromUtf8(QJsonDocument(logBatch).toJson(QJsonDocument::Compact)));
    QNetworkReply *reply = m_manager->post(jsonRequest(m_collectorHost + QLatin1String(kFastPath)), body);
    watch(reply, {});
}

void ET_HttpAPI::watch(QNetworkReply *reply, const QList<DotRecord> &batch)
{
    auto *watchdog = new HttpAPIReply();
    watchdog->setTimeout(m_replyTimeoutMs);
    connect(watchdog, &HttpAPIReply::finished, this, &ET_HttpAPI::onUploadDotsFinished);
    if (m_mode == Dot_Data)
        m_batches.insert(watchdog, batch);
    else
        m_fastWatchdog = watchdog;
    // Comes last, so a watchdog that ends at once finds its signal connected and its batch filed.
    watchdog->setReply(reply);
}

void ET_HttpAPI::onUploadDotsFinished()
{
    auto *watchdog = qobject_cast<HttpAPIReply *>(sender());
    // Without a watchdog there is no batch to return and no backoff; only the failure count moves.
    if (!watchdog) {
        failed(nullptr);
        return;
    }
    // Frees the channel for the next batch now; deleteLater() alone would leave the pointer set
    // until the event loop deletes the object.
    if (watchdog == m_fastWatchdog)
        m_fastWatchdog.clear();
    // The watchdog and its reply (a child) go once this handler is done.
    watchdog->deleteLater();

    QNetworkReply *reply = watchdog->reply();
    const QByteArray body = reply ? reply->readAll() : QByteArray();
    qDebug() << QStringLiteral("Dotbook post reply:%1").arg(kwo::LogMask::maskText(QString::fromUtf8(body)));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // The body alone decides; neither the network error nor the HTTP status is looked at. A
    // missing reply counts as an empty body.
    if (body.isEmpty() || error.error != QJsonParseError::NoError || !doc.isObject()) {
        failed(watchdog);
        return;
    }
    const QJsonObject answer = doc.object();

    if (m_mode == Dot_Data_Y) {
        qDebug() << "ji su da dian reply:" << kwo::LogMask::mask(answer);
        // A readable answer without a numeric status is a rejection too, which may shrink the
        // batch. Only unreadable answers reach failed() on this channel.
        if (answer.value(QStringLiteral("status")).toInt(0) == 1)
            fastConfirmed();
        else
            fastRejected();
        return;
    }

    // Must be a JSON true: 1 or "true" reads as false and sends the dots back to the store.
    if (answer.value(QStringLiteral("success")).toBool(false)) {
        m_batches.remove(watchdog);
        return;
    }
    failed(watchdog);
}

void ET_HttpAPI::fastConfirmed()
{
    m_failuresInARow = 0;
    m_aloneRejections = 0;
    m_retryAt = QDeadlineTimer(qint64(0));
    // Grows back by doubling: from 5 to 10, then 20, up to m_maxBatchEvents.
    m_batchLimit = qMin(m_maxBatchEvents, m_batchLimit * 2);
    if (!m_store)
        return;
    // Events dropped from the front since the batch went were among those sent.
    const quint64 gone = m_store->droppedEventCount() - m_droppedAtSend;
    // With 10 sent and 3 dropped since, the first 7 still queued are the rest of the batch. With
    // 10 or more dropped none is left, and removing any would lose unsent events.
    const int remove = gone >= quint64(m_sentCount) ? 0 : m_sentCount - int(gone);
    m_store->removeFirstEvents(remove);
    qDebug() << "ji su da dian reply success and remove Dot_Y count:" << remove;
}

void ET_HttpAPI::fastRejected()
{
    // Repeated halving closes in on the refused event: 10 sent lead to 5, then 2, then 1. No
    // backoff is set on this path.
    if (m_sentCount > 1) {
        // Somewhere in the batch is an event the collector refuses: try
        // the first half on its own next time.
        m_batchLimit = qMax(1, m_sentCount / 2);
        m_aloneRejections = 0;
        qDebug() << "Dotbook: fast batch of" << m_sentCount << "events rejected, next batch" << m_batchLimit;
        return;
    }
    // Even a single event is refused: wait, and give up on it in the end.
    backOff();
    if (!m_store || m_store->droppedEventCount() != m_droppedAtSend)
        return; // the event sent is no longer the first
    // Counts rejections in a row; a confirmed batch or a rejected larger one sets it back to 0.
    if (++m_aloneRejections >= m_maxRejections) {
        m_store->dropFirstEvent();
        m_aloneRejections = 0;
        qDebug() << "Dotbook: dropped a fast event the collector rejected" << m_maxRejections << "times";
    }
}

void ET_HttpAPI::backOff()
{
    ++m_failuresInARow;
    // The first failure's immediate second attempt goes out as it always did.
    qint64 delay = 0;
    // With a step of 1000 and a cap of 60000, failures in a row wait 0, 1000, 2000, 4000 and so
    // on; the eighth reaches 64000 and is cut to 60000. The loop ends at the cap, so delay cannot
    // overflow.
    if (m_failuresInARow > 1) {
        delay = m_backoffStepMs;
        for (int i = 2; i < m_failuresInARow && delay < m_maxBackoffMs; ++i)
            delay *= 2;
        delay = qMin<qint64>(delay, m_maxBackoffMs);
    }
    m_retryAt = QDeadlineTimer(delay);
}

void ET_HttpAPI::failed(HttpAPIReply *watchdog)
{
    // Has to come before the retry below, which checks this deadline: a first failure sets no
    // delay and the retry goes out, a later one holds it back.
    if (m_mode == Dot_Data_Y && watchdog)
        backOff();
    if (watchdog) {
        if (watchdog == m_fastWatchdog)
            m_fastWatchdog.clear();
        // A failed normal batch goes back into the store for a later attempt.
        const QList<DotRecord> batch = m_batches.take(watchdog);
        // For a fast watchdog take() yields an empty list, so its events, still queued, are not
        // added again.
        if (!batch.isEmpty() && m_store)
            m_store->putBackDots(batch);
    }

    ++g_failureCount;
    // The first failure tries again at once, with the returned dots already in the store. The
    // second logs and starts the count over, so a lasting outage alternates between the two.
    if (g_failureCount < 2) {
        onUploadDots();
        return;
    }
    qDebug() << QStringLiteral("%1 event tracking post failed.")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    g_failureCount = 0;
}

} // namespace dotbook
