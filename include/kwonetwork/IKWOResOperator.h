#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// Downloads and uploads. Notices come back as signals of getObject():
// signalDownloadFinished(bool,QJsonObject),
// signalDownloadProgress(QJsonObject,int,QString),
// signalDownloadPasued(QJsonObject), signalDownloadWait(QJsonObject),
// signalUploadFinished(bool,QJsonObject); signalDownloadStart and
// signalUploadProgress exist but are not emitted.
class IKWOResOperator
{
public:
    // A download task may bound the file it fetches with "maxBytes" (a
    // number): a larger file ends as a failed download and leaves nothing
    // behind. Without it the bound is 1 GiB. Pictures need far less.
    static constexpr double kPictureMaxBytes = 8 * 1024 * 1024;

    virtual ~IKWOResOperator() = default;
    virtual QObject *getObject() = 0;
    virtual void setDownloadConfig(QJsonObject config) = 0;
    virtual void startDownload(QJsonObject task) = 0;
    virtual void startDownload(QJsonArray tasks) = 0;
    virtual void stopDownload(QJsonObject task) = 0;
    virtual void stopDownload() = 0;
    virtual void startUpload(QJsonObject task) = 0;
    virtual void startUpload(QJsonArray tasks) = 0;
    virtual void stopUpload(QString task) = 0;
    virtual void stopUpload() = 0;
    virtual QJsonObject resourceInfo(QString key) = 0;
};

Q_DECLARE_INTERFACE(IKWOResOperator, "com.kwo.network.IKWOResOperator")
