#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

class IKWOResOperator;

// Fetches one picture into the client's resource folder, or finds it there,
// and reports its local path.
class AImageDownloader : public QObject
{
    Q_OBJECT

public:
    explicit AImageDownloader(QObject *parent = nullptr);

    void downloadImage(QString url, QString name, QVariantMap userData);
    QString localPath() const { return m_localPath; }

signals:
    void sigImageReady(QString strPath, QVariantMap mapUserData = QVariantMap());

private slots:
    void slotDownloadFinished(bool bSucceed, QJsonObject info);
    void slotDownloadWait(QJsonObject info);
    void slotDownloadPasued(QJsonObject info);

private:
    IKWOResOperator *m_resOperator = nullptr;
    QVariantMap m_userData;
    QString m_localPath;
    QString m_url;
};
