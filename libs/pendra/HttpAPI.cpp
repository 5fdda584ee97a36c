/*
 * Asks the school API by POST how far the lesson has run and passes the answer on as a signal.
 * TimeCheck builds the request from application properties and the PDRParam store, then hands the
 * reply to an HttpAPIReply of its own, so several checks can be under way at once.
 * onTimeCheckFinished reads the answer and compares it with m_last_pos, which the checks share. A
 * check that times out or grows too large ends without a signal.
 */
#include "pendra/HttpAPI.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>
#include <limits>

#include "common/AppPropertyKeys.h"
#include "common/SchoolApiPaths.h"
#include "pendra/HttpAPIReply.h"
#include "pendra/PDRParam.h"

namespace pendra {

namespace {
// Far more than a time check answer holds; a longer reply is aborted.
constexpr qint64 kMaxReplyBytes = 1024 * 1024;
constexpr char kTooLarge[] = "pendraTooLarge";

// An unset property, or no application object, gives an empty string rather than an error.
QString appText(const char *name)
{
    return qApp ? qApp->property(name).toString() : QString();
}
} // namespace

HttpAPI::HttpAPI(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

void HttpAPI::TimeCheck()
{
    const QString token = appText(kwo::appkey::Token);
    const QString userId = appText(kwo::appkey::UserId);
    QNetworkRequest request(QUrl(appText(kwo::appkey::CloudHost) + QLatin1String(kwo::schoolapi::LessonTimeCheck)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("token", token.toUtf8());
    request.setRawHeader("ptkwozxswin", token.toUtf8());
    request.setRawHeader("ptkwozxswinUserId", userId.toUtf8());
    request.setRawHeader("userId", userId.toUtf8());
    request.setRawHeader("systemType", "windows");
    request.setRawHeader("deviceId", appText(kwo::appkey::DeviceId).toUtf8());

    const PendraParam param = PDRParam::getInstance()->param();
    QJsonObject body;
    body.insert(QStringLiteral("courseId"), param.course_id);
    body.insert(QStringLiteral("diyLessonId"), param.diy_lesson_id);
    // A double holds whole numbers exactly up to 2^53.
    body.insert(QStringLiteral("lessonStartTime"), static_cast<double>(param.lessonStartTime));
    body.insert(QStringLiteral("lessonEndTime"), static_cast<double>(param.lessonEndTime));
    body.insert(QStringLiteral("userId"), param.user_id);
    body.insert(QStringLiteral("qvzStudentId"), param.qvz_student_id);

    QNetworkReply *reply = m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received <= kMaxReplyBytes)
            return;
        // Marked before abort(), because abort() emits finished at once and onTimeCheckFinished
        // would otherwise try to parse the cut-off body.
        reply->setProperty(kTooLarge, true);
        reply->abort();
    });
    auto *watchdog = new HttpAPIReply(this);
    // Set before setReply, which starts the timer with this interval.
    watchdog->setTimeout(m_timeout);
    watchdog->setReply(reply);
    connect(watchdog, &HttpAPIReply::finished, this, &HttpAPI::onTimeCheckFinished);
}

void HttpAPI::onTimeCheckFinished()
{
    // Several checks may be pending, so the sender tells which one has ended.
    auto *watchdog = qobject_cast<HttpAPIReply *>(sender());
    if (!watchdog)
        return;
    // The watchdog takes its reply with it once this handler is done.
    watchdog->deleteLater();
    QNetworkReply *reply = watchdog->reply();
    if (!reply || reply->property(kTooLarge).toBool())
        return;
    const QByteArray text = reply->readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue length =
        doc.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("lessonStartTimeLength"));
    const double value = length.toDouble(0);
    // Only a whole number within int range counts: -1500 passes, while 12.5, a string or a missing
    // field becomes 0.
    const bool whole = length.isDouble() && std::isfinite(value) && std::floor(value) == value
                       && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    const int pos = whole ? static_cast<int>(value) : 0;
    // A zero is delivered only when m_last_pos is not zero. After kNoLastPos (-100) a first 0 goes
    // out and is stored; a second 0 is merely logged; then 3000 goes out, and so does a 0 after
    // it.
    if (pos != 0 || m_last_pos != 0) {
        m_last_pos = pos;
        emit signal_api_sync_live_result(pos);
        return;
    }
    qDebug().noquote() << "TimeCheck Reply:" << QString::fromUtf8(text);
}

} // namespace pendra
