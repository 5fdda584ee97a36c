#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

class IKWOResOperator;

// Uploads one local file through the resource operator, reports the result
// as a variant map and deletes the local file.
class AFileUploader : public QObject
{
    Q_OBJECT

public:
    // Without an operator the network centre's is used.
    explicit AFileUploader(QObject *parent = nullptr, IKWOResOperator *resOperator = nullptr);

    // Remembers the file and user data and listens for the operator's result.
    void setUploadInfo(const QString &localPath, const QVariantMap &userData);
    // setUploadInfo, then starts the upload of the file.
    void uploadFile(const QString &localPath, const QVariantMap &userData);
    QString localPath() const { return m_localPath; }

signals:
    void sigFileUploadFinished(QVariantMap mapUploadInfo, QVariantMap mapUserData = QVariantMap());

private slots:
    void slotUploadFinished(bool bSucceed, QJsonObject jsonInfo);

private:
    IKWOResOperator *m_resOperator = nullptr;
    QVariantMap m_userData;
    QString m_localPath;
};
