#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

class IKWOHttpOperator;
class IKWOResOperator;
class KWOPreloader;

// Keeps one preload per lesson (course id + diy lesson id) and answers where
// a game of that lesson has been unpacked.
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
    QMap<QString, KWOPreloader *> m_preloaders;
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
};
