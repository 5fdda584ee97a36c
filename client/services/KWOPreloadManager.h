#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

class IKWOHttpOperator;
class IKWOResOperator;
class KWOPreloader;

// Keeps one preload per lesson (course id and diy lesson id) and answers where
// a game of that lesson has been unpacked. A new preload of a lesson uses the
// one already made while that one's request runs or its packages are on disk.
class KWOPreloadManager : public QObject
{
    Q_OBJECT

public:
    explicit KWOPreloadManager(QObject *parent = nullptr);

    void startPreload(QString courseId, QString diyLessonId, QJsonArray gameIdList);
    QString getPreloadPath(QString courseId, QString diyLessonId, QString gameId);

    // Operators for the preloaders made from now on; without them the
    // preloaders take the network centre's.
    void setOperators(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator);
    KWOPreloader *preloader(const QString &courseId, const QString &diyLessonId) const;

private:
    static QString lessonKey(const QString &courseId, const QString &diyLessonId);

    QMap<QString, KWOPreloader *> m_preloaders;
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
};
