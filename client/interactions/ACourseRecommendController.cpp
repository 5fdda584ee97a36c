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
    , m_http(this)
{
}

void ACourseRecommendController::getRecommendList()
{
    QJsonObject body;
    for (const char *name :
         {kwo::appkey::CourseId, kwo::appkey::LessonId, kwo::appkey::DiyLessonId, kwo::appkey::RoomId})
        body.insert(QLatin1String(name), qApp->property(name).toString());
    qInfo() << "ACourseRecommendController::getRecommendList" << kRecommendPath << " params===" << body;
    m_http.post(body, QString::fromLatin1(kRecommendPath));
}

void ACourseRecommendController::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (!api.contains(QLatin1String(kRecommendPath)))
        return;
    qInfo() << "ACourseRecommendController::slotRequestReturn" << api;
    emit sigRecommendData(jsonObj.value(QStringLiteral("data")).toObject().toVariantMap());
}

void ACourseRecommendController::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    qWarning() << "ACourseRecommendController::slotHttpRequestError" << urlPath << errCode;
}

void ACourseRecommendController::slotHttpTimeOut(QString api)
{
    qWarning() << "ACourseRecommendController::slotHttpTimeOut" << api;
}
