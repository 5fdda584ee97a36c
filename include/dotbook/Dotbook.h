#pragma once

#include "dotbook/dotbook_global.h"
#include "dotbook/ETPublicParam.h"
#include "dotbook/ET_Role.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace dotbook {
class DataModel;
class ET_HttpAPI;
} // namespace dotbook

// Records analytics dots. The normal channel keeps whitelisted dot ids
// (et.json) and uploads them every minute or at once; the fast channel
// uploads free JSON events until the collector confirms them. Stating the
// role asks the configuration service for the program's configuration.
// Everything runs on the thread that created the object.
class DOTBOOK_EXPORT Dotbook : public QObject
{
    Q_OBJECT
public:
    explicit Dotbook(QObject *parent = nullptr);
    ~Dotbook() override;

    // Normal channel: false when switched off or the id is not whitelisted.
    bool AddDot(QString id, QString data);
    // Fast channel: false when switched off (the default), else queued.
    bool AddDot_Y(const QJsonObject &event);
    void AddDotImmediately();
    void AddDotImmediately_Y();
    // Switches only gate adding; queued content is still uploaded.
    void ETSwitch(bool on);
    void ETSwitch_Y(bool on);
    void SetClassID(const QString &classId);
    // Runs the device-id command (blocks up to 30 s), then starts the
    // normal channel's upload cycle.
    void SetPublicParam(ETPublicParam param);
    // flag "0" selects the application id "kwo", anything else "ryedu".
    void SetPublicParam_Y(const QString &flag, const QJsonObject &common);
    // Stores the role and sends the configuration request.
    void SetRole(const ET_Role &role);
    void setUserID(const QString &userId);

signals:
    void signal_start_dotbook(QObject *data_model);
    void signal_upload_dots_immediately();
    void signal_upload_dots_immediately_Y();
    void signal_start_dotbook_Y(QObject *data_model);
    void signal_config_reply(QJsonObject json);

protected slots:
    void slotHttpReply(QNetworkReply *reply);

private:
    void getConfigApi();

    dotbook::DataModel *m_dataModel = nullptr;
    dotbook::DataModel *m_dataModelY = nullptr;
    dotbook::ET_HttpAPI *m_httpApi = nullptr;
    dotbook::ET_HttpAPI *m_httpApiY = nullptr;
    bool m_switch = true;
    bool m_switchY = false;
    qint32 m_configGroup = 4;
    QString m_configBaseUrl;
    QNetworkAccessManager *m_manager = nullptr;
};
