/*
 * Stands between the resource operator and the upload worker: tasks go to the worker, and its
 * results are relayed from here. Token header values are read from the application object, first
 * in the constructor and then through an event filter, and handed over as copies.
 */
#include "network/UploadResources.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>

UploadResources::UploadResources(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_thread(iniPath)
{
    connect(&m_thread, &UploadResourcesThread::sglUploadFinished, this, &UploadResources::sglUploadFinished);
    if (!qApp)
        return;
    for (const QByteArray &name : m_thread.tokenHeaderNames())
        handTokenHeader(name);
    qApp->installEventFilter(this);
}

UploadResources::~UploadResources()
{
    // Removed before m_thread is destroyed, so no property change can reach it through the filter
    // meanwhile.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool UploadResources::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::DynamicPropertyChange) {
        // Qt sends this event after the property has changed, so handTokenHeader reads the new
        // value; a removed property gives an empty one.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (m_thread.tokenHeaderNames().contains(name))
            handTokenHeader(name);
    }
    return QObject::eventFilter(watched, event);
}

void UploadResources::handTokenHeader(const QByteArray &name)
{
    // named at run time: version.ini names the properties sent as the headers; read on the application's thread.
    m_thread.setTokenHeader(name, qApp->property(name.constData()).toString().toUtf8());
}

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
