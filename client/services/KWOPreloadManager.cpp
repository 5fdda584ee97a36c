/*
 * Maps each lesson to the preloader that answers for it. startPreload looks up the preloader
 * stored under the lesson's key and makes a new one only when that one cannot serve the games;
 * getPreloadPath later asks the stored one. The preloaders are children of the manager, so the map
 * holds plain pointers.
 */
#include "services/KWOPreloadManager.h"

#include "services/KWOPreloader.h"

#include <QDebug>

KWOPreloadManager::KWOPreloadManager(QObject *parent)
    : QObject(parent)
{
}

void KWOPreloadManager::setOperators(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator)
{
    m_httpOperator = httpOperator;
    m_resOperator = resOperator;
}

QString KWOPreloadManager::lessonKey(const QString &courseId, const QString &diyLessonId)
{
    // A separator no id holds: course "1" lesson "23" is not course "12" lesson "3".
    return courseId + QLatin1Char('\x1f') + diyLessonId;
}

void KWOPreloadManager::startPreload(QString courseId, QString diyLessonId, QJsonArray gameIdList)
{
    qDebug() << "KWOPreloadManager::startPreload"
             << "courseId:" << courseId << ",diyLessonId:" << diyLessonId << ",gameIdList:" << gameIdList;
    const QString key = lessonKey(courseId, diyLessonId);
    KWOPreloader *current = m_preloaders.value(key, nullptr);
    // After a preload of games 1 and 2, a call for game 2 alone can be served by it, while a call
    // for 2 and 3 makes a new preloader.
    if (current && current->canServe(gameIdList)) {
        qDebug() << "KWOPreloadManager::startPreload"
                 << "uses the preload already made";
        return;
    }
    // With either operator unset, both are taken from the network centre; the two sources are not
    // mixed.
    KWOPreloader *preloader = (m_httpOperator && m_resOperator) ? new KWOPreloader(m_httpOperator, m_resOperator, this)
                                                                : new KWOPreloader(this);
    preloader->getPreloadData(courseId, diyLessonId, gameIdList);
    // A preloader stored earlier under the same key stays alive as a child,
    // so that its downloads still finish; it stops listening when they have.
    m_preloaders.insert(key, preloader);
}

QString KWOPreloadManager::getPreloadPath(QString courseId, QString diyLessonId, QString gameId)
{
    qDebug() << "KWOPreloadManager::getPreloadPath"
             << "courseId:" << courseId << "diyLessonId:" << diyLessonId;
    KWOPreloader *found = preloader(courseId, diyLessonId);
    // A lesson that was never preloaded gives the same empty path as a game that is not ready.
    return found ? found->getPreloadPath(gameId) : QString();
}

KWOPreloader *KWOPreloadManager::preloader(const QString &courseId, const QString &diyLessonId) const
{
    return m_preloaders.value(lessonKey(courseId, diyLessonId), nullptr);
}
