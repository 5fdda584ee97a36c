/*
 * Saves a recorder's sound as a WAV file in the temporary directory, uploads it through the
 * program's shared resource operator and reports the resulting address. The order is save(), then
 * upload(); the operator's signal then brings slotUploadFinished(), which removes the file and
 * emits sigUploadFinished. m_wavPath ties the steps together, as it also picks out this object's
 * own result.
 */
#include "RecordingUpload.h"

#include <LogMask.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>
#include <phonex/Phonex.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

RecordingUpload::RecordingUpload(QObject *parent)
    : QObject(parent)
{
}

RecordingUpload::~RecordingUpload()
{
    if (!m_uploading)
        return;
    stopUpload();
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
    // The name is the local time down to the millisecond: a save at 09:45:12.123 ends in
    // _094512123.wav.
    m_wavPath = QStringLiteral("%1/%2.wav")
                    .arg(QDir::tempPath(),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz")));
    return recorder && recorder->saveWAVFile(m_wavPath);
}

void RecordingUpload::upload()
{
    qDebug() << "RecordingUpload::upload" << m_wavPath;
    IKWOResOperator *res = resOperator();
    m_resObject = res->getObject();
    connect(m_resObject, SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
            SLOT(slotUploadFinished(bool, QJsonObject)), Qt::UniqueConnection);
    // Set before the start, so that a result delivered within startUpload() already passes the
    // check in slotUploadFinished().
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
    // The file goes after a failed upload too, so another try needs a new save().
    const bool removed = QFile::remove(m_wavPath);
    qDebug() << "RecordingUpload::slotUploadFinished" << "wav file remove " << removed << m_wavPath;
    if (m_resObject)
        disconnect(m_resObject, SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
                   SLOT(slotUploadFinished(bool, QJsonObject)));
    // A missing level reads as an empty object, so an incomplete reply ends in an empty address.
    const QString url = jsonInfo.value(QStringLiteral("uploadResult"))
                            .toObject()
                            .value(QStringLiteral("body"))
                            .toObject()
                            .value(QStringLiteral("url"))
                            .toString();
    emit sigUploadFinished(bSucceed, bSucceed ? url : QString());
}
