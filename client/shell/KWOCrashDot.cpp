#include "shell/KWOCrashDot.h"

#include "common/AppPropertyKeys.h"
#include "shell/DotbookHolder.h"
#include "shell/KWOProgramObjects.h"

#include <platform/KWOCrashHandler.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kTextKeys[] = {kwo::appkey::AppVersion,   kwo::appkey::StudentName, kwo::appkey::UserId,
                                 kwo::appkey::QvzStudentId, kwo::appkey::RyId,        kwo::appkey::PhoneNumber,
                                 kwo::appkey::DeviceId,     kwo::appkey::CourseId};
const char *const kMachineKeys[] = {kwo::appkey::DiyLessonId, kwo::appkey::CpuInfo,    kwo::appkey::GpuInfo,
                                    kwo::appkey::OSInfo,      kwo::appkey::MemoryInfo, kwo::appkey::MaxSizeInfo};

bool isDotKey(const QByteArray &name)
{
    if (name == kwo::appkey::LiveCartoonMode)
        return true;
    for (const char *key : kTextKeys) {
        if (name == key)
            return true;
    }
    for (const char *key : kMachineKeys) {
        if (name == key)
            return true;
    }
    return false;
}
} // namespace

KWOCrashDot::KWOCrashDot(QObject *parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
    refresh();
}

QString KWOCrashDot::value()
{
    QJsonObject object;
    for (const char *key : kTextKeys)
        object.insert(QLatin1String(key), qApp->property(key).toString());
    object.insert(QStringLiteral("liveCartoonMode"), qApp->property(kwo::appkey::LiveCartoonMode).toInt());
    for (const char *key : kMachineKeys)
        object.insert(QLatin1String(key), qApp->property(key).toString());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool KWOCrashDot::sendPending(const QString &dumpDir)
{
    QFile file(KWOCrashHandler::pendingDotPath(dumpDir));
    if (!file.exists())
        return false;
    QByteArray text;
    if (file.size() <= kMaxStoredSize && file.open(QIODevice::ReadOnly))
        text = file.readAll();
    file.close();
    file.remove();
    if (text.isEmpty() || !QJsonDocument::fromJson(text).isObject()) {
        qDebug() << "KWOCrashDot::sendPending"
                 << "stored crash dot unreadable";
        return false;
    }
    DotbookHolder *holder = KWOProgramObjects::dotbookHolder();
    const bool added = holder->AddDot(QLatin1String(kDotId), QString::fromUtf8(text));
    holder->AddDotImmediately();
    return added;
}

bool KWOCrashDot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::DynamicPropertyChange) {
        const auto *change = static_cast<QDynamicPropertyChangeEvent *>(event);
        if (isDotKey(change->propertyName()))
            refresh();
    }
    return QObject::eventFilter(watched, event);
}

void KWOCrashDot::refresh()
{
    if (qApp)
        KWOCrashHandler::setCrashDot(value().toUtf8());
}
