#pragma once

#include <QJsonObject>
#include <QString>

// The school API paths and log lines shared by the two report widgets.
namespace groupreport {

extern const char *const kCheckPath;
extern const char *const kTypesPath;
extern const char *const kReportPath;

// The reply's "success" as a bool, also when it came as text.
bool succeeded(const QJsonObject &reply);
// Writes "<what> <path>  params===<body>" with secrets masked and the
// free-text reason replaced by its length.
void logRequest(const char *what, const char *path, const QJsonObject &body);
void logReply(const char *what, const QJsonObject &reply);

} // namespace groupreport
