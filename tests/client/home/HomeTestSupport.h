#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QWidget>

namespace hometest {

// The course-list fixture (the "data" object of the course-list reply).
QJsonObject courseListFixture();
// The list with only its first n courses.
QJsonObject firstCourses(int n);
// One course of the fixture by position.
QJsonObject course(int index);

// A small PNG written at path (creating folders).
bool writePicture(const QString &path, const QColor &colour);

// Grabs the widget, saves it under the screenshot folder and returns it.
QImage saveScreenshot(QWidget *widget, const QString &name);

// Sends a press and release of the left button in the middle of the widget.
void clickWidget(QWidget *widget);

// Local time in milliseconds since the epoch.
qint64 localMs(int year, int month, int day, int hour, int minute);

} // namespace hometest
