/*
 * Stretches a lesson script by reading its JSON, copying its steps once per period with shifted
 * times, and writing the result with the script's other keys unchanged. The period and repetition
 * count are set along the way, so they describe a written file only after write() returns true.
 */
#include "LoopedLesson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

bool LoopedLesson::write(const std::string &from, const std::string &to, int lengthMs, std::string *why)
{
    QFile in(QString::fromStdString(from));
    if (!in.open(QIODevice::ReadOnly)) {
        *why = "cannot read the lesson script " + from;
        return false;
    }
    // Text that is not valid JSON gives an empty object here and so fails below as a script
    // without steps.
    QJsonObject script = QJsonDocument::fromJson(in.readAll()).object();
    const QJsonArray steps = script.value(QStringLiteral("steps")).toArray();
    if (steps.isEmpty()) {
        *why = "the lesson script has no steps";
        return false;
    }
    m_periodMs = steps.last().toObject().value(QStringLiteral("at")).toInt();
    if (m_periodMs <= 0) {
        *why = "the lesson script's last step has no time";
        return false;
    }
    lengthMs = std::min(lengthMs, kLongestMs);
    QJsonArray looped;
    m_repetitions = 0;
    // Only whole plays count: with a period of 90000 and lengthMs 200000, offsets 0 and 90000 are
    // used, while 180000 would end at 270000.
    for (int offset = 0; offset + m_periodMs <= lengthMs; offset += m_periodMs, ++m_repetitions) {
        for (const QJsonValue &value : steps) {
            QJsonObject step = value.toObject();
            step.insert(QStringLiteral("at"), step.value(QStringLiteral("at")).toInt() + offset);
            looped.append(step);
        }
    }
    if (m_repetitions == 0) {
        *why = "the lesson is shorter than one play of its script";
        return false;
    }
    script.insert(QStringLiteral("steps"), looped);
    QFile out(QString::fromStdString(to));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(QJsonDocument(script).toJson()) < 0
        || !out.flush()) {
        *why = "cannot write the looped script " + to;
        return false;
    }
    return true;
}
