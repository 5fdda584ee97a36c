/*
 * Prepares shortened lesson scripts and picks out the chat text a case can look for. The script is
 * read as JSON, its steps are filtered in script order and retimed, and the result goes to a new
 * file, so the source stays as it was. The chat text always comes from the demo lesson, whatever
 * KWO_RUN_LESSON names.
 */
#include "LessonScript.h"

#include "TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <fstream>

std::string lessonFile(const std::string &name)
{
    return std::string(KWO_SOURCE_DIR) + "/tools/school-sim/data/lessons/" + name;
}

std::string writeShortLesson(const std::vector<std::string> &keep, const std::string &path)
{
    const char *given = std::getenv("KWO_RUN_LESSON");
    const std::string source = given && *given ? given : lessonFile("demo-lesson.json");
    QJsonObject lesson = QJsonDocument::fromJson(QByteArray::fromStdString(testsupport::readFile(source))).object();
    const QJsonArray whole = lesson.value("steps").toArray();
    QJsonArray kept;
    qint64 previousAt = 0;
    qint64 at = 0;
    for (const QJsonValue &value : whole) {
        QJsonObject step = value.toObject();
        const qint64 originalAt = step.value("at").toVariant().toLongLong();
        if (std::find(keep.begin(), keep.end(), step.value("name").toString().toStdString()) != keep.end()) {
            // With steps at 1000, 5000 and 9000 and only the first and third kept, the third lands
            // at 1000 + (9000 - 5000) = 5000. This needs previousAt to move on for left-out steps
            // too.
            at = kept.isEmpty() ? originalAt : at + (originalAt - previousAt);
            step.insert("at", at);
            kept.append(step);
        }
        previousAt = originalAt;
    }
    // A script that does not parse gives no steps and also ends here, before path is opened.
    if (size_t(kept.size()) != keep.size())
        return "the steps to keep are not all in " + source;
    lesson.insert("steps", kept);
    lesson.insert("notes", QJsonArray{QStringLiteral("A short lesson of a few steps of the demo lesson.")});
    std::ofstream out(path, std::ios::trunc);
    out << QJsonDocument(lesson).toJson().toStdString();
    out.close();
    return out ? std::string() : "cannot write " + path;
}

QString chatAnswerPart()
{
    const std::string script = testsupport::readFile(lessonFile("demo-lesson.json"));
    const QString answer = QJsonDocument::fromJson(QByteArray::fromStdString(script))
                               .object()
                               .value("chat")
                               .toObject()
                               .value("answer")
                               .toString();
    QString longest;
    // "Hi {name}, good question" splits into "Hi " and ", good question", and the second is
    // returned. On equal lengths the earlier part wins.
    for (const QString &part : answer.split(QRegularExpression("\\{[a-zA-Z]+\\}"))) {
        if (part.size() > longest.size())
            longest = part;
    }
    return longest;
}
