#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

// The texts of the consent prompt ("title", "content", "keywordUser",
// "keywordPrivacy") by the course they belong to: a course's detail brings
// them, and a lesson may carry its own. Whichever way a lesson is entered
// (its course's page or the course card), its prompt reads them here.
class ConsentTexts
{
public:
    // Keeps the texts of a course's detail (replacing earlier ones).
    void keepCourse(const QString &courseId, const QJsonObject &texts);
    // The lesson's own texts ("privacyGroupDto") when they say anything,
    // else those kept for its course; empty when neither is known.
    QJsonObject forLesson(const QJsonObject &lesson, const QString &courseId) const;

    // Whether texts say anything (a title or a content).
    static bool saysAnything(const QJsonObject &texts);

private:
    QHash<QString, QJsonObject> m_byCourse;
};
