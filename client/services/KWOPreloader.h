#pragma once

#include "services/KWOSchoolApi.h"
#include "services/KWORequestsUnderWay.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

class IKWOHttpOperator;
class IKWOResOperator;

// The game packages of one lesson: asks the school which packages its games
// need, downloads them below a folder of its own and, once a game and its
// base package are both there, unpacks them into the game's folder once, on
// a thread of its own. A preloader listens to the shared operators only
// while its request or one of its downloads is under way.
class KWOPreloader : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kPreloadPath = KWOSchoolApi::path(KWOSchoolApi::GamePreload);

    // Takes both operators from the network centre.
    explicit KWOPreloader(QObject *parent = nullptr);
    KWOPreloader(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator, QObject *parent = nullptr);
    // Waits for an unpacking under way.
    ~KWOPreloader() override;

    void getPreloadData(QString courseId, QString diyLessonId, QJsonArray gameIdList);
    // The game's unpacked folder; empty while it is not ready (its download
    // or its unpacking still runs) or when it cannot be.
    QString getPreloadPath(QString gameId);

    // This preload's folder (empty before getPreloadData or without a
    // preloaded-package folder).
    QString folder() const { return m_folder; }
    int requestId() const { return m_requestId; }
    // Whether a new preload of the same lesson for these games can use this
    // one: its request is still under way, or its packages are on disk.
    bool canServe(const QJsonArray &gameIdList) const;
    // Whether the request or a download of this preload is still under way.
    bool isListening() const { return m_listening; }

    // True for ids usable as one path component: letters, digits, "_", "-".
    static bool isSafeId(const QString &id);

signals:
    // A game's packages were unpacked (ok) or refused.
    void signalUnpacked(QString gameId, bool ok);

public slots:
    // The answer to this preloader's own request for the packages, and its
    // failure (a later preload of the lesson then asks again).
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotDownloadFinished(bool bSucceed, QJsonObject info);

private:
    enum class Unpack { None, Running, Done, Failed };

    void startGame(const QJsonObject &game);
    void startBasePackage(const QJsonObject &package);
    void startDownload(const QJsonObject &task);
    // Unpacks a finished game when its base package is there too.
    void unpackWhenReady(const QString &gameId);
    // Why the game cannot be unpacked yet; empty when it can.
    const char *missingPart(const QString &gameId, QString *baseFile, QString *gameFile) const;
    void unpackFinished(const QString &gameId, bool ok);
    // Stops listening once nothing is under way.
    void stopListeningWhenIdle();

    KWORequestsUnderWay m_http;
    IKWOResOperator *m_resOperator = nullptr;
    QString m_courseId;
    QString m_diyLessonId;
    QString m_folder;
    QMap<QString, QJsonObject> m_packages;
    int m_requestId = -1;
    bool m_requestPending = false;
    bool m_listening = true;
    QSet<QString> m_requestedIds;
    QSet<QString> m_pendingDownloads; // dest of each download under way
    QMap<QString, Unpack> m_unpack;
    QThreadPool m_unpackPool;
};
