/*
 * Turns one call of getRecommendList() into at most one sigRecommendData. The request goes out
 * through m_http, whose two signals lead back to slotAnswered() and slotFailed(). Of the outcomes,
 * just a successful reply with a filled "data" object is passed on; the others end in a log line,
 * so a receiver must not wait for an error signal.
 */
#include "interactions/ACourseRecommendController.h"

#include "common/AppPropertyKeys.h"
#include "services/KWOSchoolApi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {
const char *const kRecommendPath = KWOSchoolApi::path(KWOSchoolApi::RecommendList);
} // namespace

ACourseRecommendController::ACourseRecommendController(QObject *parent)
    : QObject(parent)
{
    connect(&m_http, &KWORequestsUnderWay::answered, this, &ACourseRecommendController::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &ACourseRecommendController::slotFailed);
}

void ACourseRecommendController::getRecommendList()
{
    // The ids are read from the application's properties at the moment of the call, so they must
    // be set before it. A property that is not set goes out as an empty string.
    const QJsonObject body{{"courseId", qApp->property(kwo::appkey::CourseId).toString()},
                           {"lessonId", qApp->property(kwo::appkey::LessonId).toString()},
                           {"diyLessonId", qApp->property(kwo::appkey::DiyLessonId).toString()},
                           {"roomId", qApp->property(kwo::appkey::RoomId).toString()}};
    qInfo() << "ACourseRecommendController::getRecommendList" << kRecommendPath << " params===" << body;
    // Clearing has to come before the post; after it, it would apply to the new request too.
    m_http.clear();
    m_http.post(body, QString::fromLatin1(kRecommendPath), KWORequestsUnderWay::Shape::DataObject);
}

void ACourseRecommendController::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    qInfo() << "ACourseRecommendController::slotAnswered" << api;
    // A missing, null or non-object "data" becomes an empty map here, so {"data": []} takes the
    // same way out as a refusal.
    const QVariantMap data = jsonObj.value(QStringLiteral("data")).toObject().toVariantMap();
    if (!KWORequestsUnderWay::isSuccess(jsonObj) || data.isEmpty()) {
        qWarning() << "ACourseRecommendController::slotAnswered no recommendation: no card";
        return;
    }
    emit sigRecommendData(data);
}

void ACourseRecommendController::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why,
                                            int status)
{
    Q_UNUSED(requestId)
    qWarning() << "ACourseRecommendController::slotFailed" << api << why << status;
}
