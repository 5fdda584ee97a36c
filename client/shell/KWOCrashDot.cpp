/*
 * Keeps a JSON snapshot of selected application properties ready in the crash handler and forwards
 * one left by an earlier run. The constructor installs a filter on the application object and
 * makes the first snapshot; eventFilter then calls refresh for a property that isDotKey knows, and
 * refresh passes value() on. sendPending stands apart from this path: it works on the file in the
 * dump folder and the event tracking.
 */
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
// A text field of the dot: its name in the dot and the property it holds.
struct Field
{
    const char *name;
    const char *key;
};

// value() and isDotKey both walk these tables, so a row added here appears in the JSON and also
// triggers a refresh.
const Field kTextFields[] = {{"appVersion", kwo::appkey::AppVersion},
                             {"studentName", kwo::appkey::StudentName},
                             {"userId", kwo::appkey::UserId},
                             {"qvzStudentId", kwo::appkey::QvzStudentId},
                             {"ryId", kwo::appkey::RyId},
                             {"phoneNumber", kwo::appkey::PhoneNumber},
                             {"deviceId", kwo::appkey::DeviceId},
                             {"courseId", kwo::appkey::CourseId}};
const Field kMachineFields[] = {{"diyLessonId", kwo::appkey::DiyLessonId}, {"cpuInfo", kwo::appkey::CpuInfo},
                                {"gpuInfo", kwo::appkey::GpuInfo},         {"OSInfo", kwo::appkey::OSInfo},
                                {"memoryInfo", kwo::appkey::MemoryInfo},   {"maxSizeInfo", kwo::appkey::MaxSizeInfo}};

bool isDotKey(const QByteArray &name)
{
    if (name == kwo::appkey::LiveCartoonMode)
        return true;
    for (const Field &field : kTextFields) {
        if (name == field.key)
            return true;
    }
    for (const Field &field : kMachineFields) {
        if (name == field.key)
            return true;
    }
    return false;
}
} // namespace

KWOCrashDot::KWOCrashDot(QObject *parent)
    : QObject(parent)
{
    // A filter on the application object sees events of other objects too, hence the check of
    // watched in eventFilter.
    if (qApp)
        qApp->installEventFilter(this);
    refresh();
}

// Needs the application object. A property that is not set still gives its field, as an empty text
// or, for liveCartoonMode, as 0.
QString KWOCrashDot::value()
{
    QJsonObject object;
    for (const Field &field : kTextFields)
        object.insert(QLatin1String(field.name), qApp->property(field.key).toString());
    object.insert(QStringLiteral("liveCartoonMode"), qApp->property(kwo::appkey::LiveCartoonMode).toInt());
    for (const Field &field : kMachineFields)
        object.insert(QLatin1String(field.name), qApp->property(field.key).toString());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool KWOCrashDot::sendPending(const QString &dumpDir)
{
    QFile file(KWOCrashHandler::pendingDotPath(dumpDir));
    if (!file.exists())
        return false;
    QByteArray text;
    // A file of 65536 bytes is still read; one byte more leaves text empty and ends as unreadable
    // below.
    if (file.size() <= kMaxStoredSize && file.open(QIODevice::ReadOnly))
        text = file.readAll();
    file.close();
    // Removed before the text is checked or sent, so a bad or refused value is not tried again at
    // the next start.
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
        // Qt sends this event after the property has changed, so refresh reads the new value.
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
