#pragma once

#include "livingroom/LivingRoom.h"
#include "interactions/EvaluationWidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

// Opens the lesson's evaluation card in the window, with a teacher, a
// tutor and two tags of each level, and returns it (null when none shows).
inline QWidget *openEvaluationPopUp(LivingRoom &w)
{
    qApp->setProperty("teacherName", QStringLiteral("王老师"));
    qApp->setProperty("tutorName", QStringLiteral("李学习师"));
    QJsonArray tags;
    for (int level = 1; level <= 3; ++level)
        for (const char *text : {"讲得清楚", "有耐心"})
            tags.append(QJsonObject{{"evaluationType", level},
                                    {"evaluationTagId", level * 10 + tags.size()},
                                    {"evaluationTag", QString::fromUtf8(text)}});
    w.slotShowEvaluationWidget(QJsonObject{{"teacherTagList", tags}, {"tutorTagList", tags}});
    return w.mainBackWidget()->findChild<EvaluationWidget *>();
}
