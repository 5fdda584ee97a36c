#pragma once

// The classroom window over a lesson of the controller session: made for
// each test and wired as the main window wires it (a successful start enters
// the room); the lesson is left, the window deleted and its properties
// cleared after each test.

#include "livingroom/LivingRoom.h"
#include "LivingRoomSessionSupport.h"
#include "OwnProgramFolder.h"

#include <fstream>
#include <memory>

namespace livingsession {

class WindowSession : public ControllerSession
{
protected:
    // For a suite whose cards, tiles or panels post through the network
    // centre's operator: it reads the program folder's version.ini once when
    // it is made, so the suite points it at the local server first.
    static void pointNetworkCentreAtServer()
    {
        const std::string folder = calyxtest::programFolder();
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        std::ofstream(folder + "/version.ini") << "[Host]\ncloudHost=" << harness().sim().baseUrl() << "\n";
    }

    void SetUp() override
    {
        ControllerSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *path : {"user/live/group/getGroupStudent", "user/status/collect/status"})
            ASSERT_TRUE(harness().sim().addRoute(postRoute(path, R"({"success":true,"code":"SUCCESS","data":{}})")));
        // A praise under way at the entry: its board opens and its list is asked.
        ASSERT_TRUE(harness().sim().addRoute(postRoute(
            "user/live/praise/praiseStatus", R"({"success":true,"code":"SUCCESS","data":{"logId":"880042"}})")));
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
        QObject::connect(controller.get(), &LivingRoomController::signalLivingInitResult, window.get(),
                         [this](bool ok) {
                             if (ok)
                                 window->enterLivingRoom();
                         });
    }

    void TearDown() override
    {
        if (controller)
            controller->leaveLivingRoom(false);
        window.reset();
        for (const char *name : {"teacherClassOn", "isHideTitle", "linkmicStudentId"})
            qApp->setProperty(name, QVariant());
        ControllerSession::TearDown();
    }

    std::unique_ptr<LivingRoom> window;
};

} // namespace livingsession
