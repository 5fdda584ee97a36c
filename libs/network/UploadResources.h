#pragma once

#include "network/NetworkSettings.h"
#include "network/UploadResourcesThread.h"

#include <QJsonObject>
#include <QObject>

class QEvent;

// The upload front owned by the resource operator: feeds tasks to the
// upload thread and forwards its results. Made on the application's thread,
// where it hands the upload thread the values of the token request's headers:
// the application properties that version.ini names (Header/tokenHeader), read
// there when this is made and again at each write of one of them (sign-in, a
// token refresh), which the application object tells its event filters. The
// properties are not guarded for other threads, so the upload thread never
// reads them itself.
class UploadResources : public QObject
{
    Q_OBJECT

public:
    explicit UploadResources(const QString &iniPath = NetworkSettings::versionIniPath(), QObject *parent = nullptr);
    ~UploadResources() override;

    void startUpload(const QJsonObject &task);
    void stopUpload();

    void setTokenRetryIntervalMs(int firstMs, int maxMs = UploadResourcesThread::kDefaultTokenRetryMaxMs);

signals:
    void sglUploadFinished(bool bSucceed, QJsonObject jsonInfo);
    void sglUploadProgress(QJsonObject info, int iProgress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handTokenHeader(const QByteArray &name);

    UploadResourcesThread m_thread;
};
