/*
 * Feeds the home tests with fixture courses, small pictures and timestamps, and lets them click
 * widgets and keep grabs of them. The course helpers read the same JSON file again on each call,
 * so a test may change its copy without touching another's.
 */
#include "HomeTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace hometest {

QJsonObject courseListFixture()
{
    QFile file(QString::fromUtf8(KWO_HOME_FIXTURES) + QStringLiteral("/courseList.json"));
    // An unreadable file gives an empty object instead of a failure here, so the caller's own
    // checks have to notice it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject firstCourses(int n)
{
    QJsonObject data = courseListFixture();
    QJsonArray list = data.value(QStringLiteral("userCourseList")).toArray();
    // Trims from the end, so order is kept; an n above the list's size leaves it whole.
    while (list.size() > n)
        list.removeLast();
    data.insert(QStringLiteral("userCourseList"), list);
    return data;
}

QJsonObject course(int index)
{
    return courseListFixture().value(QStringLiteral("userCourseList")).toArray().at(index).toObject();
}

bool writePicture(const QString &path, const QColor &colour)
{
    // QImage::save does not create folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

QImage saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QString::fromUtf8(KWO_HOME_SCREENSHOTS);
    QDir().mkpath(folder);
    const QImage image = widget->grab().toImage();
    image.save(folder + QLatin1Char('/') + name, "PNG");
    return image;
}

void clickWidget(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, centre);
}

qint64 localMs(int year, int month, int day, int hour, int minute)
{
    // No zone is given, so Qt takes local time and expected texts such as 18:30 hold in whatever
    // zone the machine uses.
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

} // namespace hometest
