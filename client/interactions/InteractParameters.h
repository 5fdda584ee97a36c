#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// The parameters that interaction pages ask for, built from the application
// properties: the page parameters ("paraData", "pushWorkParameters") and the
// public parameters ("receiveNaPublicParameters").
class InteractParameters
{
public:
    // The institution whose pages get the "institutionId" key and appId "ryedu".
    static constexpr int kOwnInstitution = 24;

    // The built keys with the caller's map merged over them.
    static QVariantMap buildParaData(const QVariantMap &overrides = QVariantMap());

    // 1 for a live course ("courseTypeFlag" "1"), else 3; 2 in a pushed-question
    // window that is not live.
    static int liveType(bool questionWindowNotLive = false);

    // The lesson's names and ids that every interaction answer carries:
    // "courseId", "studentName", "tutorName", "className", "courseName",
    // "lessonName", "tutorId", "classId" and "diyLessonId", as texts.
    static QJsonObject lessonFields();

    // The public parameters; logId is added when given (pushed-question window).
    static QJsonObject buildPublicParameters(int liveType, const QString *logId = nullptr);
};
