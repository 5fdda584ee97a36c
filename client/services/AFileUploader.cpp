/*
 * Uploads a local file through a resource operator, reports the result with the caller's data and
 * deletes the file on success. uploadFile() records the path and connects before it starts the
 * upload, so an early finish is not missed. The finish slot then matches the path, emits the
 * result and disconnects. An instance tracks one path at a time.
 */
#include "services/AFileUploader.h"

#include "common/LogMask.h"

#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QDebug>
#include <QFile>

AFileUploader::AFileUploader(QObject *parent, IKWOResOperator *resOperator)
    : QObject(parent)
    , m_resOperator(resOperator ? resOperator : KWONetworkCenter::getInstance()->getIKWOResOperator())
{
}

void AFileUploader::uploadFile(const QString &localPath, const QVariantMap &userData)
{
    setUploadInfo(localPath, userData);
    m_resOperator->startUpload(QJsonObject{{"localPath", localPath}});
}

void AFileUploader::setUploadInfo(const QString &localPath, const QVariantMap &userData)
{
    m_localPath = localPath;
    m_userData = userData;
    QObject *object = m_resOperator->getObject();
    // The operator is reached as a plain QObject, so the signal is matched by its signature text
    // at run time. UniqueConnection keeps repeated calls from delivering a result twice.
    connect(object, SIGNAL(signalUploadFinished(bool, QJsonObject)), this, SLOT(slotUploadFinished(bool, QJsonObject)),
            Qt::UniqueConnection);
}

void AFileUploader::slotUploadFinished(bool bSucceed, QJsonObject jsonInfo)
{
    // The operator's signal can also announce other uploads, which the path tells apart.
    if (jsonInfo.value(QStringLiteral("localPath")).toString() != m_localPath)
        return;
    qDebug() << "AFileUploader::slotUploadFinished" << kwo::LogMask::mask(jsonInfo);
    QVariantMap result = jsonInfo.value(QStringLiteral("uploadResult")).toObject().toVariantMap();
    result.insert(QStringLiteral("succeed"), bSucceed);
    emit sigFileUploadFinished(result, m_userData);
    // The local file is the only copy until the server has it: a failed
    // upload keeps it for a later try.
    if (bSucceed) {
        const bool removed = QFile::remove(m_localPath);
        qDebug() << "AFileUploader::slotUploadFinished"
                 << "upload file remove " << removed << m_localPath;
    } else {
        qDebug() << "AFileUploader::slotUploadFinished"
                 << "upload failed, file kept" << m_localPath;
    }
    disconnect(m_resOperator->getObject(), SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
               SLOT(slotUploadFinished(bool, QJsonObject)));
}
