#pragma once

#include <kwonetwork/IKWOResOperator.h>

// The resource operator of a fuzz target: downloads and uploads that a reply
// asks for are dropped, so that no input reaches a network or a file.
class DroppedTransfers : public QObject, public IKWOResOperator
{
    Q_OBJECT
    Q_INTERFACES(IKWOResOperator)
public:
    QObject *getObject() override { return this; }
    void setDownloadConfig(QJsonObject) override {}
    void startDownload(QJsonObject) override {}
    void startDownload(QJsonArray) override {}
    void stopDownload(QJsonObject) override {}
    void stopDownload() override {}
    void startUpload(QJsonObject) override {}
    void startUpload(QJsonArray) override {}
    void stopUpload(QString) override {}
    void stopUpload() override {}
    QJsonObject resourceInfo(QString) override { return QJsonObject(); }

signals:
    void signalDownloadFinished(bool ok, QJsonObject task);
    void signalDownloadProgress(QJsonObject task, int percent, QString speed);
    void signalDownloadPasued(QJsonObject task);
    void signalDownloadWait(QJsonObject task);
    void signalUploadFinished(bool ok, QJsonObject task);
};
