/*
 * Turns a list of game ids into unpacked game folders. getPreloadData posts the list; the answer
 * starts one download per game and base package, and each finished download checks whether a game
 * now has both its archives. Such a game is extracted on the pool thread, and the result comes
 * back through a future watcher, so the maps are touched only on the object's own thread.
 * getPreloadPath reads that state and does not wait. The operators' signals are dropped as soon as
 * neither the request nor a download is pending.
 */
#include "services/KWOPreloader.h"

#include "common/FileNameSanitizer.h"
#include "common/JsonText.h"
#include "common/LogMask.h"

#include <cinch/Cinch.h>
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {
bool isDownloadUrl(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Compares with the names in the listing instead of asking whether the path exists, so the name
// must match exactly, letter case included, even on a file system that ignores case.
QString fileNamed(const QString &folder, const QString &name)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.contains(name) ? name : QString();
}

// The archive library keeps one object for the process: one extraction at a
// time, whichever preloader asks.
QMutex &extractionLock()
{
    static QMutex lock;
    return lock;
}

// Unpacks the base package, then the game over it (runs on the unpacking
// thread). When either is refused, nothing unpacked stays beside the game's
// archive.
bool unpackGame(const QString &baseZip, const QString &gameZip, const QString &gameFolder)
{
    // Held through the clean-up as well, until the function returns. A second preloader's
    // extraction waits here on its own pool thread, not on the caller's.
    QMutexLocker lock(&extractionLock());
    Cinch *cinch = Cinch::getInstance();
    if (cinch->startExtract(baseZip, gameFolder, QStringLiteral("zip"))
        && cinch->startExtract(gameZip, gameFolder, QStringLiteral("zip")))
        return true;
    // The && above skips the game when the base package is refused, but either step may have left
    // files behind. Only the entry named like the game's archive is kept.
    const QString archiveName = QFileInfo(gameZip).fileName();
    const QFileInfoList entries =
        QDir(gameFolder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == archiveName)
            continue;
        // A link to a folder counts as a folder for isDir, so it is told apart and removed as a
        // file; otherwise the content of its target would be deleted.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return false;
}
} // namespace

KWOPreloader::KWOPreloader(QObject *parent)
    : KWOPreloader(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                   KWONetworkCenter::getInstance()->getIKWOResOperator(), parent)
{
}

KWOPreloader::KWOPreloader(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator, QObject *parent)
    : QObject(parent)
    , m_http(httpOperator, nullptr)
    , m_resOperator(resOperator)
{
    // Extractions are serialised by the process-wide lock anyway, so a second thread would only
    // wait. Games that become ready together queue up in this pool.
    m_unpackPool.setMaxThreadCount(1);
    connect(&m_http, &KWORequestsUnderWay::answered, this, &KWOPreloader::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &KWOPreloader::slotFailed);
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
}

KWOPreloader::~KWOPreloader()
{
    // This blocks the destroying thread until the running extraction and those queued behind it
    // have ended.
    m_unpackPool.waitForDone();
}

// An id that was not requested before rules this preload out at once. After that a pending request
// is enough, because its answer will cover the games. Once answered, at least one accepted game
// and an existing folder are needed, so a failed request or a deleted folder makes the caller
// start afresh.
bool KWOPreloader::canServe(const QJsonArray &gameIdList) const
{
    for (const QJsonValue &id : gameIdList) {
        if (!m_requestedIds.contains(kwo::JsonText::of(id)))
            return false;
    }
    if (m_requestPending)
        return true;
    return !m_packages.isEmpty() && !m_folder.isEmpty() && QFileInfo(m_folder).isDir();
}

// Called at the end of each path that can finish the last piece of work. It is one-way:
// m_listening is not set again, so a preloader serves a single getPreloadData call. A running
// extraction does not count, since its result arrives through the watcher and not through the
// operators.
void KWOPreloader::stopListeningWhenIdle()
{
    if (!m_listening || m_requestPending || !m_pendingDownloads.isEmpty())
        return;
    m_listening = false;
    m_http.setOperator(nullptr);
    disconnect(m_resOperator->getObject(), nullptr, this, nullptr);
}

bool KWOPreloader::isSafeId(const QString &id)
{
    // The pattern is anchored at both ends and needs at least one character, so "12_a" passes
    // while "", "../x" and "a.b" fail. Ids become folder and file names, which is why dots and
    // slashes are kept out.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    return pattern.match(id).hasMatch();
}

void KWOPreloader::getPreloadData(QString courseId, QString diyLessonId, QJsonArray gameIdList)
{
    const QJsonObject body{{"idList", gameIdList}};
    qDebug() << "KWOPreloader::getPreloadData"
             << "idList ==" << gameIdList;
    qDebug() << kPreloadPath << " params ===" << body << "diyLessonId:" << diyLessonId << "courseId:" << courseId;
    m_courseId = courseId;
    m_diyLessonId = diyLessonId;
    // Stored as text, the form in which canServe looks them up.
    for (const QJsonValue &id : gameIdList)
        m_requestedIds.insert(kwo::JsonText::of(id));
    const QStringList roots = QDir::searchPaths(QStringLiteral("preloadDir"));
    if (roots.isEmpty() || roots.first().isEmpty()) {
        // Without the preloaded-package folder the packages would land at the
        // file system's root.
        qDebug() << "KWOPreloader::getPreloadData"
                 << "no preloadDir, nothing preloaded";
        stopListeningWhenIdle();
        return;
    }
    // The time in milliseconds gives a new preload of the same lesson a folder of its own, as in
    // "<root>/1700000000000/<course>/<lesson>", so it does not write over the files of an earlier
    // one that may still be downloading.
    m_folder = roots.first() + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch())
               + QLatin1Char('/') + kwo::FileNameSanitizer::component(courseId) + QLatin1Char('/')
               + kwo::FileNameSanitizer::component(diyLessonId);
    m_requestPending = true;
    m_requestId = m_http.post(body, QLatin1String(kPreloadPath));
}

void KWOPreloader::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    if (requestId != m_requestId)
        return;
    qDebug() << api << "failed:" << why << status;
    // With no request pending and no packages stored, canServe turns false, which lets the manager
    // replace this preloader.
    m_requestPending = false;
    // After a time-out this also drops the request itself: detaching the operator clears the
    // requests under way, so an answer that comes later is not heard.
    stopListeningWhenIdle();
}

void KWOPreloader::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(api)
    if (requestId != m_requestId)
        return;
    qDebug() << kPreloadPath << " return" << kwo::LogMask::mask(jsonObj);
    m_requestPending = false;
    if (jsonObj.value(QStringLiteral("success")).toBool()) {
        const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
        // Games are entered before the base packages are started, because a finished base package
        // looks for its waiting games in m_packages.
        for (const QJsonValue &game : data.value(QStringLiteral("gameList")).toArray())
            startGame(game.toObject());
        for (const QJsonValue &package : data.value(QStringLiteral("basePackageList")).toArray())
            startBasePackage(package.toObject());
    }
    // Must come after the loops: the downloads they started are what keeps the preloader
    // listening. An answer without usable packages ends the listening here.
    stopListeningWhenIdle();
}

void KWOPreloader::startDownload(const QJsonObject &task)
{
    // The destination is noted before the operator is called, so that a result reported during
    // that call is already recognised as this preload's.
    m_pendingDownloads.insert(task.value(QStringLiteral("dest")).toString());
    m_resOperator->startDownload(task);
}

void KWOPreloader::startGame(const QJsonObject &game)
{
    // Only ids that pass this check become keys of m_packages, so the other methods can build
    // paths from those keys.
    const QString gameId = kwo::JsonText::of(game.value(QStringLiteral("gameId")));
    if (!isSafeId(gameId)) {
        qDebug() << "KWOPreloader"
                 << "game id refused:" << gameId;
        return;
    }
    const QString url = game.value(QStringLiteral("resourceUrl")).toString();
    if (!url.isEmpty()) {
        if (isDownloadUrl(url)) {
            const QString gameFolder = m_folder + QLatin1Char('/') + gameId;
            QDir().mkpath(gameFolder);
            // The whole game object travels with the task and is read back from the finished
            // download. Its "preloadData" key also marks the task as a game's.
            startDownload(QJsonObject{
                {"url", url}, {"dest", gameFolder + QLatin1Char('/') + gameId + ".zip"}, {"preloadData", game}});
        } else {
            qDebug() << "KWOPreloader"
                     << "package URL refused:" << kwo::LogMask::maskText(url);
        }
    }
    m_packages.insert(gameId, game);
}

void KWOPreloader::startBasePackage(const QJsonObject &package)
{
    const QString url = package.value(QStringLiteral("packageUrl")).toString();
    if (url.isEmpty())
        return;
    const QString packageId = kwo::JsonText::of(package.value(QStringLiteral("packageId")));
    if (!isSafeId(packageId) || !isDownloadUrl(url)) {
        qDebug() << "KWOPreloader"
                 << "base package refused:" << packageId << kwo::LogMask::maskText(url);
        return;
    }
    const QString baseFolder = m_folder + QStringLiteral("/basePackage");
    QDir().mkpath(baseFolder);
    // Without "preloadData" the finish is treated as a base package's, and "packageId" tells which
    // games were waiting for it.
    startDownload(QJsonObject{
        {"url", url}, {"dest", baseFolder + QLatin1Char('/') + packageId + ".zip"}, {"packageId", packageId}});
}

void KWOPreloader::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    // Only the downloads this preload started: the operator is shared.
    const QString dest = info.value(QStringLiteral("dest")).toString();
    // Removing the entry is also the test: an unknown destination, or a second report of the same
    // one, ends here.
    if (!m_pendingDownloads.remove(dest))
        return;
    if (bSucceed && info.contains(QStringLiteral("preloadData"))) {
        qDebug() << "KWOPreloader::slotDownloadFinished"
                 << "info ==" << kwo::LogMask::mask(info);
        QJsonObject game = info.value(QStringLiteral("preloadData")).toObject();
        // The stored game is replaced by a copy with this flag, which unpackWhenReady and
        // getPreloadPath require. A failed download does not set it, so that game's path stays
        // empty.
        game.insert(QStringLiteral("isFinish"), true);
        const QString gameId = kwo::JsonText::of(game.value(QStringLiteral("gameId")));
        if (isSafeId(gameId)) {
            m_packages.insert(gameId, game);
            unpackWhenReady(gameId);
        }
    } else if (bSucceed) {
        // A base package: the finished games that wait for it can go on.
        const QString packageId = info.value(QStringLiteral("packageId")).toString();
        // Several games may share one base package, so the loop does not stop at the first.
        // unpackWhenReady changes m_unpack but not m_packages, which keeps the iterator valid.
        for (auto it = m_packages.cbegin(); it != m_packages.cend(); ++it) {
            if (kwo::JsonText::of(it.value().value(QStringLiteral("packageId"))) == packageId)
                unpackWhenReady(it.key());
        }
    }
    stopListeningWhenIdle();
}

// Returns the text for the log, or null when both archives are there; only then are both file
// names filled in. The checks run from the base folder to the game's archive, so the first missing
// part is the one named.
const char *KWOPreloader::missingPart(const QString &gameId, QString *baseFile, QString *gameFile) const
{
    const QJsonObject game = m_packages.value(gameId);
    const QString baseFolder = m_folder + QStringLiteral("/basePackage");
    if (!QFileInfo(baseFolder).isDir())
        return ":basePackage is null";
    const QString packageId = kwo::JsonText::of(game.value(QStringLiteral("packageId")));
    *baseFile = isSafeId(packageId) ? fileNamed(baseFolder, packageId + ".zip") : QString();
    if (baseFile->isEmpty())
        return ":packageId is not found";
    const QString gameFolder = m_folder + QLatin1Char('/') + gameId;
    if (!QFileInfo(gameFolder).isDir())
        return ":resDir is null";
    *gameFile = fileNamed(gameFolder, gameId + ".zip");
    if (gameFile->isEmpty())
        return ":res is null";
    return nullptr;
}

void KWOPreloader::unpackWhenReady(const QString &gameId)
{
    // Games and base packages finish in either order, and each finish comes through here. Any
    // state but None stops a second extraction, so a failed one is not tried again.
    if (m_unpack.value(gameId, Unpack::None) != Unpack::None
        || !m_packages.value(gameId).value(QStringLiteral("isFinish")).toBool())
        return;
    QString baseFile;
    QString gameFile;
    if (missingPart(gameId, &baseFile, &gameFile))
        return;
    const QString gameFolder = m_folder + QLatin1Char('/') + gameId;
    // Set before the work is queued, so that getPreloadPath and further finishes see it as
    // running.
    m_unpack.insert(gameId, Unpack::Running);
    auto *watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture so that a quick extraction is not missed. With this object as
    // context, the lambda runs on its thread and not on the pool's.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, gameId] {
        unpackFinished(gameId, watcher->result());
        // The watcher is still emitting its signal here, so it is deleted later from the event
        // loop.
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&m_unpackPool, unpackGame,
                                         m_folder + QStringLiteral("/basePackage/") + baseFile,
                                         gameFolder + QLatin1Char('/') + gameFile, gameFolder));
}

void KWOPreloader::unpackFinished(const QString &gameId, bool ok)
{
    if (!ok)
        qDebug() << "KWOPreloader::getPreloadPath" << gameId << ":unpack failed";
    // The state is stored before the signal, so a receiver that calls getPreloadPath at once gets
    // the folder.
    m_unpack.insert(gameId, ok ? Unpack::Done : Unpack::Failed);
    emit signalUnpacked(gameId, ok);
}

QString KWOPreloader::getPreloadPath(QString gameId)
{
    // An unknown id yields an empty object, whose missing flag reads as false, so it ends in the
    // empty path too.
    const QJsonObject game = m_packages.value(gameId);
    if (!game.value(QStringLiteral("isFinish")).toBool())
        return QString();
    switch (m_unpack.value(gameId, Unpack::None)) {
    case Unpack::Done:
        return m_folder + QLatin1Char('/') + gameId;
    case Unpack::Running:
        return QString();
    case Unpack::Failed:
        qDebug() << "KWOPreloader::getPreloadPath" << gameId << ":unpack failed";
        return QString();
    case Unpack::None:
        break;
    }
    QString baseFile;
    QString gameFile;
    if (const char *why = missingPart(gameId, &baseFile, &gameFile)) {
        qDebug() << "KWOPreloader::getPreloadPath" << gameId << why;
        return QString();
    }
    // Both archives are there but were not unpacked yet (the files came
    // after the downloads were reported): unpack now, answer later.
    unpackWhenReady(gameId);
    return QString();
}
