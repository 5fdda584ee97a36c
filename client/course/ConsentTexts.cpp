/*
 * Finds the consent texts for a lesson, preferring its own over those stored for its course.
 */
#include "course/ConsentTexts.h"

void ConsentTexts::keepCourse(const QString &courseId, const QJsonObject &texts)
{
    // Texts without a course id are dropped; otherwise lessons lacking an id would pick them up.
    if (!courseId.isEmpty())
        m_byCourse.insert(courseId, texts);
}

QJsonObject ConsentTexts::forLesson(const QJsonObject &lesson, const QString &courseId) const
{
    const QJsonObject own = lesson.value(QStringLiteral("privacyGroupDto")).toObject();
    if (saysAnything(own))
        return own;
    return m_byCourse.value(courseId);
}

bool ConsentTexts::saysAnything(const QJsonObject &texts)
{
    return !texts.value(QStringLiteral("title")).toString().trimmed().isEmpty()
           || !texts.value(QStringLiteral("content")).toString().trimmed().isEmpty();
}
