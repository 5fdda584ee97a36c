/*
 * Passes the calls of the resource interface on to a download pool and an upload front, and relays
 * their signals under its own names. It keeps no task state itself: tasks go in as JSON objects
 * and results come back through the connections made in the constructor. The destructor fixes the
 * order in which the two parts end.
 */
#include "network/KWOResOperator.h"

#include "network/DownloadResources.h"
#include "network/NetworkSettings.h"
#include "network/UploadResources.h"

KWOResOperator::KWOResOperator(QObject *parent)
    : KWOResOperator(NetworkSettings::versionIniPath(), parent)
{
}

// Only the upload front is given iniPath; the download part is set up later through
// setDownloadConfig.
KWOResOperator::KWOResOperator(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_upload(std::make_unique<UploadResources>(iniPath))
    , m_download(std::make_unique<DownloadResources>())
{
    connect(m_download.get(), &DownloadResources::signalDownloadFinished, this,
            &KWOResOperator::signalDownloadFinished);
    connect(m_download.get(), &DownloadResources::signalDownloadProgress, this,
            &KWOResOperator::signalDownloadProgress);
    connect(m_download.get(), &DownloadResources::signalDownloadPasued, this, &KWOResOperator::signalDownloadPasued);
    connect(m_download.get(), &DownloadResources::signalDownloadWait, this, &KWOResOperator::signalDownloadWait);
    connect(m_upload.get(), &UploadResources::sglUploadFinished, this, &KWOResOperator::signalUploadFinished);
}

KWOResOperator::~KWOResOperator()
{
    // The pool and its workers go first, then the upload thread.
    m_download.reset();
    // Blocks until the upload thread has ended, as UploadResourcesThread waits for it in its
    // destructor.
    m_upload.reset();
}

QObject *KWOResOperator::getObject()
{
    return this;
}

void KWOResOperator::setDownloadConfig(QJsonObject config)
{
    m_download->setDownloadConfig(config);
}

void KWOResOperator::startDownload(QJsonObject task)
{
    m_download->startDownload(task);
}

void KWOResOperator::startDownload(QJsonArray) {}

void KWOResOperator::stopDownload(QJsonObject task)
{
    m_download->stopDownload(task);
}

void KWOResOperator::stopDownload()
{
    // An empty object takes the place of a task, since this overload names none.
    m_download->stopDownload(QJsonObject());
}

void KWOResOperator::startUpload(QJsonObject task)
{
    m_upload->startUpload(task);
}

void KWOResOperator::startUpload(QJsonArray) {}

void KWOResOperator::stopUpload(QString) {}

void KWOResOperator::stopUpload()
{
    m_upload->stopUpload();
}

QJsonObject KWOResOperator::resourceInfo(QString)
{
    return QJsonObject();
}
