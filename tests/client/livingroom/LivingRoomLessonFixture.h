#pragma once

// The classroom window with a real live lesson controller whose requests go
// to the local school server (no SDK session), made as the main window makes
// them: the student's properties set for each test and every property the
// window and its controller write cleared after it, and a lesson's
// parameters and live status taken from the server up to the SDK's login.

#include "livingroom/LivingRoom.h"

#include "lesson/LivingRoomController.h"

#include "SchoolSim.h"

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class IKWOHttpOperator;

class LivingRoomLessonFixture : public ::testing::Test
{
protected:
    // The student's properties, then the controller, which posts through
    // http, and its window.
    void setUpRoom(IKWOHttpOperator *http);
    void TearDown() override;

    // A fresh controller and window, as the main window makes them.
    void makeWindow();

    // A POST route of the school API below "tav/learning/studentWin/",
    // answered after delayMs when given.
    static std::string postRoute(const QString &path, const QJsonObject &json, int delayMs = 0);
    // Routes that answer the paths with success and no data.
    static bool answerWithSuccess(testsupport::SchoolSim &sim, const QStringList &paths);

    // The controller asks the server for a live (or recorded) lesson's
    // parameters, served as params, and its live status, served as status;
    // true once it is ready for the SDK's login.
    bool takeLesson(testsupport::SchoolSim &sim, const QJsonObject &params, const QJsonObject &status,
                    bool recorded = false);

    std::unique_ptr<LivingRoomController> controller;
    std::unique_ptr<LivingRoom> window;

private:
    IKWOHttpOperator *m_http = nullptr;
};
