/*
 * Runs two tracking channels side by side, each with a DataModel as its store and an ET_HttpAPI as
 * its uploader. Entries reach a store only while that channel's switch is on. Setting a channel's
 * public parameters emits the start signal that hands the store to the uploader and starts its
 * timer. Apart from this, setting the role requests a configuration over HTTP, and the answer is
 * passed on as signal_config_reply.
 */
#include "dotbook/Dotbook.h"

#include "dotbook/DataModel.h"
#include "dotbook/DotbookSettings.h"
#include "dotbook/ET_HttpAPI.h"
#include "common/LogMask.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using dotbook::DataModel;
using dotbook::ET_HttpAPI;

namespace {
const char *const kConfigPath = "brindlewood/configuration/getConfig";
}

Dotbook::Dotbook(QObject *parent)
    : QObject(parent)
    , m_dataModel(new DataModel())
    , m_dataModelY(new DataModel())
    , m_httpApi(new ET_HttpAPI(ET_HttpAPI::Dot_Data))
    , m_httpApiY(new ET_HttpAPI(ET_HttpAPI::Dot_Data_Y))
{
    // An uploader learns its store from the start signal, not from its constructor; its uploads
    // return at once while it has none.
    connect(this, &Dotbook::signal_start_dotbook, m_httpApi, &ET_HttpAPI::onStart);
    connect(this, &Dotbook::signal_start_dotbook_Y, m_httpApiY, &ET_HttpAPI::onStart);
    connect(this, &Dotbook::signal_upload_dots_immediately, m_httpApi, &ET_HttpAPI::onUploadDots);
    connect(this, &Dotbook::signal_upload_dots_immediately_Y, m_httpApiY, &ET_HttpAPI::onUploadDots);
    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &Dotbook::slotHttpReply);
}

// The uploaders and stores were created without a parent, so they are deleted by hand. m_manager
// is a child and goes with QObject's own destructor.
Dotbook::~Dotbook()
{
    // Uploaders first: they refer to the stores.
    delete m_httpApi;
    delete m_httpApiY;
    delete m_dataModel;
    delete m_dataModelY;
}

bool Dotbook::AddDot(QString id, QString data)
{
    if (!m_switch)
        return false;
    // False also comes back for an id that the whitelist does not know.
    return m_dataModel->addDot(id, data);
}

bool Dotbook::AddDot_Y(const QJsonObject &event)
{
    if (!m_switchY)
        return false;
    return m_dataModelY->addEvent(event);
}

void Dotbook::AddDotImmediately()
{
    // Does not look at m_switch: dots stored before it was turned off can still go out.
    emit signal_upload_dots_immediately();
}

void Dotbook::AddDotImmediately_Y()
{
    emit signal_upload_dots_immediately_Y();
}

void Dotbook::ETSwitch(bool on)
{
    m_switch = on;
}

void Dotbook::ETSwitch_Y(bool on)
{
    m_switchY = on;
}

void Dotbook::SetClassID(const QString &classId)
{
    m_dataModel->setClassId(classId);
}

void Dotbook::SetPublicParam(ETPublicParam param)
{
    // Done before the start signal, so the first batch already carries the parameters. The
    // device-id command may run in this call and hold the caller up while it does.
    m_dataModel->setPublicParam(param);
    emit signal_start_dotbook(m_dataModel);
}

void Dotbook::SetPublicParam_Y(const QString &flag, const QJsonObject &common)
{
    // Any flag other than "0", an empty one included, selects ryedu.
    const QString appId = flag == QLatin1String("0") ? QStringLiteral("kwo") : QStringLiteral("ryedu");
    m_dataModelY->setFastParams(appId, QStringLiteral("zezuz"), common);
    emit signal_start_dotbook_Y(m_dataModelY);
}

void Dotbook::SetRole(const ET_Role &role)
{
    m_dataModel->setRole(static_cast<qint32>(role));
    m_configGroup = static_cast<qint32>(role) == 3 ? 3 : 4;
    m_configBaseUrl = dotbook::DotbookSettings::configHost();
    getConfigApi();
}

void Dotbook::setUserID(const QString &userId)
{
    m_dataModelY->setUserId(userId);
}

void Dotbook::getConfigApi()
{
    const QString url = m_configBaseUrl + QLatin1String(kConfigPath);
    QJsonObject body;
    body.insert(QStringLiteral("configGroup"), m_configGroup);
    const QByteArray data = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)).trimmed().toUtf8();
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    qDebug() << "Dotbook::getConfigApi--"
             << "api:" << url << "--data:" << data;
    // Nothing waits here: the answer arrives in slotHttpReply() through the manager's finished
    // signal.
    m_manager->post(request, data);
}

void Dotbook::slotHttpReply(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Deferred because the reply is still read below and must not be deleted inside this slot.
    // Asked for before the checks, it covers the early returns too.
    reply->deleteLater();
    qDebug() << "Dotbook::slotHttpReply--->statusCode:"
             << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "Dotbook::slotHttpReply--->" << reply->error();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull() || doc.isEmpty()) {
        qDebug() << "Dotbook::slotHttpReply"
                 << "unreadable answer";
        return;
    }
    const QJsonObject object = doc.object();
    qDebug() << "Dotbook::slotHttpReply" << kwo::LogMask::mask(object);
    // Compared with contains() because path() starts with a slash and with any folder the base URL
    // brings.
    if (reply->url().path().contains(QLatin1String(kConfigPath))) {
        // Listeners get the object unmasked; masking is for the log alone.
        emit signal_config_reply(object);
        qDebug() << "Dotbook::slotHttpReply--->signal_config_reply:" << kwo::LogMask::mask(object);
    }
}
