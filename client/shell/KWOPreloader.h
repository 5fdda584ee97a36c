#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class IKWOHttpOperator;
class IKWOResOperator;

// The game packages of one lesson: asks the school which packages its games
// need, downloads them below a folder of its own and unpacks a game with its
// base package when the game is asked for.
class KWOPreloader : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kPreloadPath = "tav/learning/studentWin/user/interact/game/preload";

    // Takes both operators from the network centre.
    explicit KWOPreloader(QObject *parent = nullptr);
    KWOPreloader(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator, QObject *parent = nullptr);

    void getPreloadData(QString courseId, QString diyLessonId, QJsonArray gameIdList);
    QString getPreloadPath(QString gameId);

    // This preload's folder (empty before getPreloadData or without a
    // preloaded-package folder).
    QString folder() const { return m_folder; }
    int requestId() const { return m_requestId; }

    // True for ids usable as one path component: letters, digits, "_", "-".
    static bool isSafeId(const QString &id);

public slots:
    void slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl);
    void slotDownloadFinished(bool bSucceed, QJsonObject info);

private:
    void startGame(const QJsonObject &game);
    void startBasePackage(const QJsonObject &package);

    IKWOHttpOperator *m_operator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    QString m_courseId;
    QString m_diyLessonId;
    QString m_folder;
    QMap<QString, QJsonObject> m_packages;
    int m_requestId = -1;
};
