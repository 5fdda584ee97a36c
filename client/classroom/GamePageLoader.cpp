/*
 * Prepares a web exercise page from the lesson's application properties and the exercise's JSON.
 * open() first looks for a preloaded folder and falls back to the online address, which must pass
 * isSchoolPage(). Only then does it touch the page widget: parameters, address, geometry and
 * loading cover, in that order. A refused page is therefore left as it was.
 */
#include "classroom/GamePageLoader.h"

#include "common/AppProperty.h"
#include "common/AppPropertyKeys.h"
#include "interactions/AWebInteractWidget.h"
#include "interactions/InteractWindowGeometry.h"
#include "services/KWOPreloadManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUrl>
#include <QVariant>

namespace {

QString exerciseText(const QJsonObject &exercise, const char *key)
{
    // Going through a variant accepts ids sent as numbers as well as strings: 42 and "42" both
    // give "42". A missing key gives an empty text.
    return exercise.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

QVariantMap GamePageLoader::parameters(const QJsonObject &exercise, int playType)
{
    QJsonObject user{{"studentId", kwo::AppProperty::text(kwo::appkey::RyId)},
                     {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                     {"studentName", kwo::AppProperty::text(kwo::appkey::StudentShowName)}};
    QJsonObject page{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                     {"tutorName", kwo::AppProperty::text(kwo::appkey::TutorName)},
                     {"className", kwo::AppProperty::text(kwo::appkey::ClassName)},
                     {"tutorId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                     {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                     {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                     {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                     {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                     {"userLectureId", kwo::AppProperty::text(kwo::appkey::UserLectureId)}};
    // The page expects other names than the exercise uses: exciseId becomes questionId and
    // exciseLogId becomes logId.
    page.insert(QStringLiteral("questionId"), exerciseText(exercise, "exciseId"));
    page.insert(QStringLiteral("source"), exerciseText(exercise, "source"));
    page.insert(QStringLiteral("logId"), exerciseText(exercise, "exciseLogId"));
    page.insert(QStringLiteral("playType"), playType);
    page.insert(QStringLiteral("courseType"), kwo::AppProperty::text(kwo::appkey::CourseTypeFlag));
    // Passed as a number, unlike the text properties around it; an unset property gives 0.
    page.insert(QStringLiteral("diamondCount"), qApp->property(kwo::appkey::LessonGoldNum).toInt());
    return QJsonObject{{"userInfo", user}, {"pageData", page}}.toVariantMap();
}

bool GamePageLoader::isSchoolPage(const QString &url)
{
    const QUrl page(url);
    const QUrl school(kwo::AppProperty::text(kwo::appkey::ExerciseHost));
    const QString scheme = page.scheme().toLower();
    // An empty host is refused outright, which covers relative addresses and an empty onlineUrl.
    // Otherwise an empty page host could equal the empty host of an unset property.
    if (!page.isValid() || !school.isValid() || page.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // Fills in a port that an address leaves out, so that written and implied ports compare equal:
    // https without a port and https with port 443 both give 443, while 8443 does not match. One
    // default serves both sides because the schemes have to be equal too.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == school.scheme().toLower() && page.host().compare(school.host(), Qt::CaseInsensitive) == 0
           && page.port(defaultPort) == school.port(defaultPort);
}

bool GamePageLoader::open(AWebInteractWidget *page, KWOPreloadManager *preload, const QJsonObject &exercise,
                          int playType, const QSize &area)
{
    if (!page || !preload)
        return false;
    // An empty result means that no preloaded copy is available and selects the online address
    // below.
    const QString folder = preload->getPreloadPath(kwo::AppProperty::text(kwo::appkey::CourseId),
                                                   kwo::AppProperty::text(kwo::appkey::DiyLessonId),
                                                   exerciseText(exercise, "exciseId"));
    // The host test applies only to online pages; a preloaded folder is opened without it.
    if (folder.isEmpty() && !isSchoolPage(exerciseText(exercise, "onlineUrl"))) {
        const QUrl refused(exerciseText(exercise, "onlineUrl"));
        // User info, query and fragment are cut off because they can carry credentials or personal
        // data that do not belong in a log. The text is also limited to 256 characters, as the
        // address comes from the exercise data.
        qWarning() << "GamePageLoader::open: not a page of the school, not opened:"
                   << refused.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                          .toString()
                          .left(256);
        return false;
    }
    // Set before the address, so the parameters are in place when the page starts to load.
    page->setParaData(parameters(exercise, playType));
    if (folder.isEmpty()) {
        page->setUrl(exerciseText(exercise, "onlineUrl"));
    } else {
        page->setUrl(folder + QStringLiteral("/index.html"));
        page->setPreloadDir(QStringLiteral("http"), folder, QStringLiteral("gamePreload"));
    }
    page->setGeometry(InteractWindowGeometry::forContainer(area));
    page->showLoading();
    qInfo() << "GamePageLoader::open"
            << "playType ==" << playType << "preloaded ==" << !folder.isEmpty();
    return true;
}
