/*
 * Downloads a lesson's game and base packages ahead of time and unpacks them when a game is asked
 * for. getPreloadData sets m_folder and m_requestId and posts the request, slotRequestReturn
 * starts the downloads from the reply, slotDownloadFinished marks a game as finished in
 * m_packages, and getPreloadPath needs that mark before it unpacks. m_folder ties the steps
 * together: the download targets, the check of finished downloads and the later lookup are all
 * built from it.
 */
#include "KWOPreloader.h"

#include "FileNameSanitizer.h"
#include "KWOSchoolApiHeader.h"
#include "LogMask.h"

#include <cinch/Cinch.h>
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {
// An id the server may send as a number or as text, in decimal.
QString idText(const QJsonValue &value)
{
    // JSON numbers are doubles; the cast gives plain whole digits, so 12.0 becomes "12" and can
    // match a game id passed as text.
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return value.toVariant().toString();
}

bool isDownloadUrl(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Compares with the listing of files, so a subfolder of that name does not count; the result is
// empty when the file is absent.
QString fileNamed(const QString &folder, const QString &name)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.contains(name) ? name : QString();
}
} // namespace

KWOPreloader::KWOPreloader(QObject *parent)
    : KWOPreloader(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                   KWONetworkCenter::getInstance()->getIKWOResOperator(), parent)
{
}

KWOPreloader::KWOPreloader(IKWOHttpOperator *httpOperator, IKWOResOperator *resOperator, QObject *parent)
    : QObject(parent)
    , m_operator(httpOperator)
    , m_resOperator(resOperator)
{
    // The signal and slot texts are matched at run time, so a renamed slot breaks this without a
    // compile error. Other users of the same operators can cause these signals too, which is why
    // both slots filter what they receive.
    connect(m_operator->getObject(), SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
            SLOT(slotRequestReturn(QString, QJsonObject, QString)));
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
}

// The id becomes a folder and file name, so dots and slashes are excluded: "12_a-3" passes, "../3"
// and an empty id do not.
bool KWOPreloader::isSafeId(const QString &id)
{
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
    const QStringList roots = QDir::searchPaths(QStringLiteral("preloadDir"));
    if (roots.isEmpty() || roots.first().isEmpty()) {
        // Without the preloaded-package folder the packages would land at the
        // file system's root.
        qDebug() << "KWOPreloader::getPreloadData"
                 << "no preloadDir, nothing preloaded";
        return;
    }
    // The milliseconds keep requests made at different times in separate folders, as in
    // root/5000/c7/d9 for course c7 and lesson d9 at 5000 ms. A new call replaces m_folder and
    // m_requestId, so replies and downloads of the previous request no longer match.
    m_folder = roots.first() + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch())
               + QLatin1Char('/') + kwo::FileNameSanitizer::component(courseId) + QLatin1Char('/')
               + kwo::FileNameSanitizer::component(diyLessonId);
    m_requestId = m_operator->post(KWOSchoolApiHeader::make(), body, QLatin1String(kPreloadPath), QString());
}

void KWOPreloader::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (m_requestId < 0 || !api.contains(QLatin1String(kPreloadPath))
        || jsonObj.value(QStringLiteral("replayId")).toVariant().toInt() != m_requestId)
        return;
    qDebug() << kPreloadPath << " return" << kwo::LogMask::mask(jsonObj);
    if (!jsonObj.value(QStringLiteral("success")).toBool())
        return;
    const QJsonObject data = jsonObj.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &game : data.value(QStringLiteral("gameList")).toArray())
        startGame(game.toObject());
    for (const QJsonValue &package : data.value(QStringLiteral("basePackageList")).toArray())
        startBasePackage(package.toObject());
}

void KWOPreloader::startGame(const QJsonObject &game)
{
    const QString gameId = idText(game.value(QStringLiteral("gameId")));
    if (!isSafeId(gameId)) {
        qDebug() << "KWOPreloader" << "game id refused:" << gameId;
        return;
    }
    const QString url = game.value(QStringLiteral("resourceUrl")).toString();
    if (!url.isEmpty()) {
        if (isDownloadUrl(url)) {
            const QString gameFolder = m_folder + QLatin1Char('/') + gameId;
            QDir().mkpath(gameFolder);
            // "preloadData" carries the whole game entry; slotDownloadFinished takes it back from
            // the info of the finished download to identify the game.
            m_resOperator->startDownload(QJsonObject{{"url", url},
                                                     {"dest", gameFolder + QLatin1Char('/') + gameId + ".zip"},
                                                     {"preloadData", game}});
        } else {
            qDebug() << "KWOPreloader" << "package URL refused:" << kwo::LogMask::maskText(url);
        }
    }
    // Recorded even without a usable URL. The isFinish mark is added later, by
    // slotDownloadFinished, and getPreloadPath gives an empty path without it.
    m_packages.insert(gameId, game);
}

void KWOPreloader::startBasePackage(const QJsonObject &package)
{
    const QString url = package.value(QStringLiteral("packageUrl")).toString();
    if (url.isEmpty())
        return;
    const QString packageId = idText(package.value(QStringLiteral("packageId")));
    if (!isSafeId(packageId) || !isDownloadUrl(url)) {
        qDebug() << "KWOPreloader" << "base package refused:" << packageId << kwo::LogMask::maskText(url);
        return;
    }
    const QString baseFolder = m_folder + QStringLiteral("/basePackage");
    QDir().mkpath(baseFolder);
    // There is no "preloadData" here, so slotDownloadFinished passes over this download;
    // getPreloadPath looks for the zip in the folder instead.
    m_resOperator->startDownload(QJsonObject{
        {"url", url}, {"dest", baseFolder + QLatin1Char('/') + packageId + ".zip"}, {"packageId", packageId}});
}

void KWOPreloader::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    // With an empty m_folder the prefix below would be just "/" and match any absolute path.
    if (!bSucceed || !info.contains(QStringLiteral("preloadData")) || m_folder.isEmpty())
        return;
    // The download must lie below this preload's own folder; a bare
    // "contains" would also match a lesson whose id extends this one's.
    if (!info.value(QStringLiteral("dest")).toString().startsWith(m_folder + QLatin1Char('/')))
        return;
    qDebug() << "KWOPreloader::slotDownloadFinished"
             << "info ==" << kwo::LogMask::mask(info);
    QJsonObject game = info.value(QStringLiteral("preloadData")).toObject();
    // The marked copy replaces the entry made by startGame.
    game.insert(QStringLiteral("isFinish"), true);
    const QString gameId = idText(game.value(QStringLiteral("gameId")));
    if (isSafeId(gameId))
        m_packages.insert(gameId, game);
}

// Returns the folder with the unpacked game, or an empty string. An unknown or unfinished game
// returns quietly; later failures are logged with their reason. A gameId that gets past the first
// check is a key of m_packages, and keys are checked with isSafeId before they are inserted, so it
// can go into a path.
QString KWOPreloader::getPreloadPath(QString gameId)
{
    const QJsonObject game = m_packages.value(gameId);
    if (!game.value(QStringLiteral("isFinish")).toBool())
        return QString();
    auto fail = [&gameId](const char *why) {
        qDebug() << "KWOPreloader::getPreloadPath" << gameId << why;
        return QString();
    };
    const QString baseFolder = m_folder + QStringLiteral("/basePackage");
    if (!QFileInfo(baseFolder).isDir())
        return fail(":basePackage is null");
    const QString packageId = idText(game.value(QStringLiteral("packageId")));
    // This is the name startBasePackage gave the download: packageId 7 is looked for as "7.zip".
    const QString baseFile = isSafeId(packageId) ? fileNamed(baseFolder, packageId + ".zip") : QString();
    if (baseFile.isEmpty())
        return fail(":packageId is not found");
    const QString gameFolder = m_folder + QLatin1Char('/') + gameId;
    if (!QFileInfo(gameFolder).isDir())
        return fail(":resDir is null");
    const QString gameFile = fileNamed(gameFolder, gameId + ".zip");
    if (gameFile.isEmpty())
        return fail(":res is null");
    Cinch *cinch = Cinch::getInstance();
    // Both archives go into the game's folder, the base package first. The results are checked
    // only after both calls, so the second archive is tried even if the first failed. Success is
    // not recorded, so each call unpacks again.
    const bool baseOk = cinch->startExtract(baseFolder + QLatin1Char('/') + baseFile, gameFolder, QStringLiteral("zip"));
    const bool gameOk = cinch->startExtract(gameFolder + QLatin1Char('/') + gameFile, gameFolder, QStringLiteral("zip"));
    if (!baseOk || !gameOk)
        return fail(":unpack failed");
    return gameFolder;
}
