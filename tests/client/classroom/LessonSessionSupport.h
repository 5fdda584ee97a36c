#pragma once

#include "BridgeSessionSupport.h"
#include "TempDir.h"

#include <KWOApplicationConfig.h>

#include <string>

class LivingRoomController;

// What the classroom's session tests (controller and window against the
// bridge, our SDK and the school server) share about their lesson.
namespace lessonsession {

// The client's start-up configuration in a program folder below tmp: the
// video values of version.ini and the signalling codes.
void configureClient(testsupport::TempDir &tmp, KWOApplicationConfig &config);

// A POST route of the school API below "/tav/learning/studentWin/".
std::string postRoute(const std::string &path, const std::string &json, int delayMs = 0);

// The lesson parameters of the harness's room in the given lesson mode: the
// student logs in with the assistant room's sign (its room id as text, no
// user group).
std::string lessonParams(int liveMode);

// The SDK's member list of the harness's room: the local student and a
// classmate of the same group (the teacher comes through the RTC room).
std::string roomStudentsRoute();

// The lecturer room's class is on; comboCount is the local student's combo.
std::string liveStatus(int comboCount);

// A live lesson of the harness's room: the client's configuration, the
// student's properties ("ryId" ry-1, "qvzStudentId" 1, "courseId" 9001) and
// the room's students; each test adds its lesson's routes.
class LessonSession : public calyxtest::BridgeSession
{
protected:
    void SetUp() override;
    // Parameters, live status and login; true when the lesson opened.
    bool openLesson(LivingRoomController *controller);

    testsupport::TempDir tmp;
    KWOApplicationConfig config;
};

} // namespace lessonsession
