#include "services/AImageDownloader.h"

#include "common/FileNameSanitizer.h"
#include "common/LogMask.h"
#include "services/PictureFile.h"

#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// The largest side of a picture taken in.
constexpr int kMaxPictureSide = 8192;

bool isPicture(const QString &path)
{
    return PictureFile::isUsable(path, qint64(IKWOResOperator::kPictureMaxBytes), kMaxPictureSide);
}
} // namespace

AImageDownloader::AImageDownloader(QObject *parent)
    : QObject(parent)
{
    // The centre is asked without a parent: the downloader must not become
    // the owner of the program-wide centre.
    m_resOperator = KWONetworkCenter::getInstance()->getIKWOResOperator();
    QObject *object = m_resOperator->getObject();
    connect(object, SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
    connect(object, SIGNAL(signalDownloadWait(QJsonObject)), this, SLOT(slotDownloadWait(QJsonObject)));
    connect(object, SIGNAL(signalDownloadPasued(QJsonObject)), this, SLOT(slotDownloadPasued(QJsonObject)));
}

void AImageDownloader::downloadImage(QString url, QString name, QVariantMap userData)
{
    m_url = url;
    if (userData != m_userData)
        m_userData = userData;
    const QStringList paths = QDir::searchPaths(QStringLiteral("resDir"));
    const QString folder = paths.isEmpty() ? QString() : paths.first();
    // The name and suffix come from a URL: each becomes one safe component.
    const QString suffix = QFileInfo(QUrl(url).fileName()).suffix();
    m_localPath = QStringLiteral("%1/%2.%3")
                      .arg(folder, kwo::FileNameSanitizer::component(name),
                           suffix.isEmpty() ? QString() : kwo::FileNameSanitizer::component(suffix));
    if (QFile::exists(m_localPath)) {
        if (isPicture(m_localPath)) {
            emit sigImageReady(m_localPath, m_userData);
            return;
        }
        // Not a picture, or too large: it goes and is fetched again.
        qDebug() << "AImageDownloader::downloadImage"
                 << "kept file is no usable picture, removed";
        QFile::remove(m_localPath);
    }
    if (url.isEmpty())
        return;
    if (folder.isEmpty()) {
        // Without the resource folder the picture would go to the root folder.
        qDebug() << "AImageDownloader::downloadImage"
                 << "no resDir, picture not downloaded";
        return;
    }
    // Bounded like every picture, and never resumed: what is not a whole
    // picture leaves nothing behind.
    m_resOperator->startDownload(QJsonObject{{"url", url},
                                             {"dest", m_localPath},
                                             {"userData", QJsonObject::fromVariantMap(m_userData)},
                                             {"maxBytes", IKWOResOperator::kPictureMaxBytes},
                                             {"keepPartial", false}});
}

void AImageDownloader::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    qDebug() << "AImageDownloader::slotDownloadFinished" << kwo::LogMask::mask(info);
    if (!bSucceed || info.value(QStringLiteral("dest")).toString() != m_localPath
        || !info.contains(QStringLiteral("userData")))
        return;
    if (!isPicture(m_localPath)) {
        // Nothing that is no picture stays to be taken later.
        qDebug() << "AImageDownloader::slotDownloadFinished"
                 << "downloaded file is no usable picture, removed";
        QFile::remove(m_localPath);
        return;
    }
    emit sigImageReady(m_localPath, m_userData);
}

void AImageDownloader::slotDownloadWait(QJsonObject info)
{
    Q_UNUSED(info)
}

void AImageDownloader::slotDownloadPasued(QJsonObject info)
{
    Q_UNUSED(info)
}
