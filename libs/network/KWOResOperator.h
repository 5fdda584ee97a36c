#pragma once

#include "kwonetwork/IKWOResOperator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>

class DownloadResources;
class UploadResources;

// The resource operator: owns the download task pool and the upload front
// and forwards their results as its own signals.
class KWOResOperator : public QObject, public IKWOResOperator
{
    Q_OBJECT
    Q_INTERFACES(IKWOResOperator)

public:
    explicit KWOResOperator(QObject *parent = nullptr);
    // Reads the storage settings from iniPath instead of the program
    // folder's version.ini.
    explicit KWOResOperator(const QString &iniPath, QObject *parent = nullptr);
    ~KWOResOperator() override;

    QObject *getObject() override;
    void setDownloadConfig(QJsonObject config) override;
    void startDownload(QJsonObject task) override;
    void startDownload(QJsonArray tasks) override;
    void stopDownload(QJsonObject task) override;
    void stopDownload() override;
    void startUpload(QJsonObject task) override;
    void startUpload(QJsonArray tasks) override;
    void stopUpload(QString task) override;
    void stopUpload() override;
    QJsonObject resourceInfo(QString key) override;

    // The owned parts, for tests that tune their time-outs.
    DownloadResources *downloadResources() const { return m_download.get(); }
    UploadResources *uploadResources() const { return m_upload.get(); }

signals:
    void signalDownloadStart(bool bSucceed, QJsonObject info);
    void signalDownloadFinished(bool bSucceed, QJsonObject info);
    void signalDownloadProgress(QJsonObject info, int iProgress, QString dowloadFileType);
    void signalDownloadPasued(QJsonObject info);
    void signalDownloadWait(QJsonObject info);
    void signalUploadFinished(bool bSucceed, QJsonObject jsonInfo);
    void signalUploadProgress(QJsonObject info, int iProgress);

private:
    // Built upload front first, then the pool; destroyed in reverse order
    // (the pool and its workers first, then the upload thread).
    std::unique_ptr<UploadResources> m_upload;
    std::unique_ptr<DownloadResources> m_download;
};
