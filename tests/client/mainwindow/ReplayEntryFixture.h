#pragma once

// The main window's replay road against the local school server, our own SDK
// behind the bridge and the program's replay player on videos of this
// machine: the past lesson's parameters and its recording served, and the
// steps into and out of its replay.

#include "RoomEntryFixture.h"

#include <QJsonObject>

#include <string>

class ReplayEntryFixture : public RoomEntryFixture
{
protected:
    // The past lesson of the harness's room, two streams.
    static const std::string kLessonParams;
    // A past lesson's item as the lesson list sends it.
    static QJsonObject lessonItem();

    void SetUp() override;
    // The room's recording: a camera and a courseware video of this machine.
    void serveRecording();
    void askReplay();
    bool inReplay();
    // Leaves through the replay's back button and its confirmation; returns
    // once the home window is back.
    void leaveReplay();
};
