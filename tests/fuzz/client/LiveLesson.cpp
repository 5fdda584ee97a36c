/*
 * Sets the application's lesson properties, wires a controller to the feed and requests the lesson
 * parameters; reply() then feeds answers by path suffix.
 */
#include "LiveLesson.h"

#include "FuzzApp.h"
#include "SchoolReplyFeed.h"

#include "lesson/LivingRoomController.h"

#include <QCoreApplication>

LiveLesson::LiveLesson(SchoolReplyFeed &feed, const QJsonObject &lesson)
    : m_feed(feed)
    , m_controller(std::make_unique<LivingRoomController>())
{
    qApp->setProperty("ryId", QStringLiteral("ry-7"));
    qApp->setProperty("qvzStudentId", QStringLiteral("7"));
    qApp->setProperty("diyLessonId", QStringLiteral("d-3"));
    qApp->setProperty("isSpecialCourse", QVariant());
    m_controller->setHttpOperator(feed.getIKWOHttpOperator());
    m_controller->setNetworkDetector(feed.getIKWONetworkDecetor());
    m_controller->requestLivingParams(lesson);
}

LiveLesson::~LiveLesson()
{
    // Destroyed before draining, so events and deferred deletes it leaves behind run here and not
    // during the next input.
    m_controller.reset();
    FuzzApp::drain();
}

void LiveLesson::reply(const char *path, const QByteArray &body)
{
    m_feed.feed(QLatin1String("tav/learning/studentWin/") + QLatin1String(path), body);
}
