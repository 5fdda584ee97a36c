#pragma once

#include "network/NetworkSettings.h"
#include "network/UploadResourcesThread.h"

#include <QJsonObject>
#include <QObject>

// The upload front owned by the resource operator: feeds tasks to the
// upload thread and forwards its results.
class UploadResources : public QObject
{
    Q_OBJECT

public:
    explicit UploadResources(const QString &iniPath = NetworkSettings::versionIniPath(),
                             QObject *parent = nullptr);
    ~UploadResources() override;

    void startUpload(const QJsonObject &task);
    void stopUpload();

    void setTokenRetryIntervalMs(int firstMs, int maxMs = UploadResourcesThread::kDefaultTokenRetryMaxMs);

signals:
    void sglUploadFinished(bool bSucceed, QJsonObject jsonInfo);
    void sglUploadProgress(QJsonObject info, int iProgress);

private:
    UploadResourcesThread m_thread;
};
