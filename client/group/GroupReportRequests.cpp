/*
 * Looks up the three report endpoints once and gives both report widgets one way to judge a reply
 * and one log format. Bodies and replies pass through the same mask before they reach the debug
 * log.
 */
#include "group/GroupReportRequests.h"

#include "services/KWOSchoolApi.h"

#include <common/LogMask.h>

#include <QDebug>
#include <QJsonDocument>
#include <QVariant>

namespace groupreport {

const char *const kCheckPath = KWOSchoolApi::path(KWOSchoolApi::CheckReportStudent);
const char *const kTypesPath = KWOSchoolApi::path(KWOSchoolApi::GetReportType);
const char *const kReportPath = KWOSchoolApi::path(KWOSchoolApi::ReportStudent);

bool succeeded(const QJsonObject &reply)
{
    const QJsonValue success = reply.value(QStringLiteral("success"));
    // Text counts as success only when it is exactly "true", so "True" or "1" fails. Anything else
    // goes through toBool(), which is false for a missing member, null or a number.
    if (success.isString())
        return success.toString() == QLatin1String("true");
    return success.toBool();
}

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

} // namespace

void logRequest(const char *what, const char *path, const QJsonObject &body)
{
    // The reason the student typed is among the masked members.
    qDebug().noquote() << what << path << " params===" + compact(body);
}

void logReply(const char *what, const QJsonObject &reply)
{
    qDebug().noquote() << what << compact(reply);
}

} // namespace groupreport
