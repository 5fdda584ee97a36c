#pragma once

// The main window's roads into a room (live lesson, replay) against the local
// school server, a broker and our own SDK behind the bridge: a program folder
// with its configuration, the student's session properties and the window on
// screen. The room windows start the browser engine for their pages.

#include "BridgeSessionSupport.h"
#include "MainWindowFixture.h"
#include "TempDir.h"

#include "shell/KWOApplicationConfig.h"
#include "mainwindow/MainWindow.h"

#include <memory>
#include <string>

class RoomEntryFixture : public calyxtest::BridgeSession
{
protected:
    void SetUp() override;
    // Shuts the window down (its release step first) and forgets the
    // properties the roads write.
    void TearDown() override;

    // A POST route of the school API below "tav/learning/studentWin/".
    static std::string postRoute(const std::string &path, const std::string &json);

    testsupport::TempDir tmp;
    KWOApplicationConfig config;
    std::unique_ptr<SimNetworkCenter> center;
    std::unique_ptr<MainWindow> window;
};
