#include "recording/RecordingUpload.h"

#include <common/LogMask.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <phonex/Phonex.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace {

// The user's own folder for recordings on their way to the storage service:
// made below the temporary folder with a name nobody can guess and mode 0700
// (again if it went meanwhile), and removed when the program ends. Empty
// when it cannot be made.
QString recordingFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kwo-recordings-XXXXXX"));
    return folder->isValid() ? folder->path() : QString();
}

} // namespace

RecordingUpload::RecordingUpload(QObject *parent)
    : QObject(parent)
{
}

RecordingUpload::~RecordingUpload()
{
    if (m_uploading)
        stopUpload();
    // Saved but never handed on, or still on its way: nobody needs it now.
    if (!m_wavPath.isEmpty())
        QFile::remove(m_wavPath);
}

IKWOResOperator *RecordingUpload::resOperator()
{
    // The centre is asked without a parent: no window owns the program's one.
    if (!m_resOperator)
        m_resOperator = KWONetworkCenter::getInstance()->getIKWOResOperator();
    return m_resOperator;
}

bool RecordingUpload::save(Phonex *recorder)
{
    // A file saved before and never sent goes; one on its way stays with
    // its upload.
    if (!m_uploading && !m_wavPath.isEmpty())
        QFile::remove(m_wavPath);
    m_wavPath.clear();
    const QString folder = recordingFolder();
    if (!recorder || folder.isEmpty())
        return false;
    // A name of its own, made with mode 0600 before the audio goes in.
    QTemporaryFile file(folder + QStringLiteral("/recording-XXXXXX.wav"));
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    m_wavPath = file.fileName();
    file.close();
    if (recorder->saveWAVFile(m_wavPath))
        return true;
    QFile::remove(m_wavPath);
    return false;
}

void RecordingUpload::upload()
{
    qDebug() << "RecordingUpload::upload" << m_wavPath;
    IKWOResOperator *res = resOperator();
    m_resObject = res->getObject();
    connect(m_resObject, SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
            SLOT(slotUploadFinished(bool, QJsonObject)), Qt::UniqueConnection);
    m_uploading = true;
    res->startUpload(QJsonObject{{"localPath", m_wavPath}});
}

void RecordingUpload::stopUpload()
{
    if (m_uploading && m_resOperator)
        m_resOperator->stopUpload(m_wavPath);
}

void RecordingUpload::slotUploadFinished(bool bSucceed, QJsonObject jsonInfo)
{
    // The operator serves the whole program: only this file's result counts.
    if (!m_uploading || jsonInfo.value(QStringLiteral("localPath")).toString() != m_wavPath)
        return;
    m_uploading = false;
    qDebug() << "RecordingUpload::slotUploadFinished" << kwo::LogMask::mask(jsonInfo);
    const bool removed = QFile::remove(m_wavPath);
    qDebug() << "RecordingUpload::slotUploadFinished"
             << "wav file remove " << removed << m_wavPath;
    if (m_resObject)
        disconnect(m_resObject, SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
                   SLOT(slotUploadFinished(bool, QJsonObject)));
    const QString url = jsonInfo.value(QStringLiteral("uploadResult"))
                            .toObject()
                            .value(QStringLiteral("body"))
                            .toObject()
                            .value(QStringLiteral("url"))
                            .toString();
    emit sigUploadFinished(bSucceed, bSucceed ? url : QString());
}
