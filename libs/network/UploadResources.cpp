#include "network/UploadResources.h"

UploadResources::UploadResources(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_thread(iniPath)
{
    connect(&m_thread, &UploadResourcesThread::sglUploadFinished, this, &UploadResources::sglUploadFinished);
}

UploadResources::~UploadResources() = default;

void UploadResources::startUpload(const QJsonObject &task)
{
    m_thread.startUpload(task);
}

void UploadResources::stopUpload()
{
    m_thread.stopUpload();
}

void UploadResources::setTokenRetryIntervalMs(int firstMs, int maxMs)
{
    m_thread.setTokenRetryIntervalMs(firstMs, maxMs);
}
