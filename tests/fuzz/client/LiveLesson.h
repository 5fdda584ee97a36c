#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <memory>

class LivingRoomController;
class SchoolReplyFeed;

// A live lesson being opened, as the main window opens one: a fresh lesson
// controller on the fuzz target's network centre that has asked for the
// lesson parameters. Replies fed afterwards reach it through the program's
// HTTP operator.
class LiveLesson
{
public:
    // lesson: the lesson object the main window hands over.
    LiveLesson(SchoolReplyFeed &feed, const QJsonObject &lesson);
    ~LiveLesson();

    void reply(const char *path, const QByteArray &body);

private:
    SchoolReplyFeed &m_feed;
    std::unique_ptr<LivingRoomController> m_controller;
};
