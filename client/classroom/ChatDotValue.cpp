/*
 * Builds the JSON text by copying the extra fields and then writing three application properties
 * over the copy.
 */
#include "ChatDotValue.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QVariant>

namespace kwochat {

QString chatDotValue(const QJsonObject &extra)
{
    QJsonObject value = extra;
    // insert() replaces an existing key, so the application's value wins over an extra field of
    // the same name. An unset property still gives its key, with an empty string.
    for (const char *name : {"qvzStudentId", "courseId", "diyLessonId"})
        value.insert(QLatin1String(name), qApp->property(name).toString());
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

} // namespace kwochat
