/*
 * Test fixture that drives a student client from the lesson list into the replay room and back
 * out. Setup registers canned server replies and a generated recording first, so that a later
 * replay request finds its data. A test then emits the request from the lesson widget, polls the
 * replay state until it holds, and leaves through the confirmation popup.
 */
#include "ReplayEntryFixture.h"

#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"

#include "course/LessonWidget.h"
#include "replayroom/ReplayRoom.h"
#include "shell/PlayerWrapper.h"
#include "widgets/AMaskPopWidget.h"

#include <playback/PlayBack.h>
#include <trellis/AColorRadiusButton.h>

#include <QtTest/QTest>

using testsupport::qstr;
using testsupport::waitUntil;

const std::string ReplayEntryFixture::kLessonParams =
    R"({"success":true,"code":"SUCCESS","data":{)"
    R"("teacherLiveRoomSignDto":{"appId":1001,"role":2,"roomId":880001,"sign":"room-signature",)"
    R"("userFlag":"tav_s_1","userName":"小明","requestId":"req-login"},"assistantLiveRoomSignDto":{},)"
    R"("courseLessonDto":{"classId":31,"lessonId":41,"diyLessonId":"7001","liveMode":302,"courseType":1,)"
    R"("learningClassDto":{"teacherId":501,"assistantId":601,"teacherName":"王老师","name":"一班"}},)"
    R"("liveRoomUserInfo":{"userName":"小明"}}})";

// The ids must agree with kLessonParams: teacherId is 501 in both, while diyLessonId is the number
// 7001 here and the string "7001" there.
QJsonObject ReplayEntryFixture::lessonItem()
{
    return QJsonObject{{"courseId", 9001},
                       {"diyLessonId", 7001},
                       {"lessonName", QStringLiteral("第2课 分数与小数")},
                       {"teacherName", QStringLiteral("王老师")},
                       {"teacherId", 501},
                       {"lessonStartTime", 1766624400000.0},
                       {"lessonEndTime", 1766628000000.0},
                       {"liveCartoonMode", 0}};
}

void ReplayEntryFixture::SetUp()
{
    RoomEntryFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
    // checked here before harness() is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(harness().sim().addRoute(postRoute("user/live/init", kLessonParams)));
    ASSERT_TRUE(harness().sim().addRoute(
        postRoute("user/live/v2/status", R"({"success":true,"data":{"studentInfoDto":{"lessonGoldNum":3}}})")));
    serveRecording();
    PlayerWrapper::instance()->getPlayBack()->setStartTimeoutMs(20000);
}

void ReplayEntryFixture::serveRecording()
{
    // One generated file backs both the "main" and the "aux" entry.
    const QString video = qstr(tmp.file("lesson.avi"));
    ASSERT_TRUE(testsupport::writeMjpegAvi(video, {6, 2, 64, 48}));
    ASSERT_TRUE(calyxtest::serveRecordings(harness(), {{801, {{video, "main"}, {video, "aux"}}}}));
}

void ReplayEntryFixture::askReplay()
{
    emit window->lessonWidget()->requestForReplaySignal(lessonItem());
}

// Null-safe, so it can be polled before the room exists. The main window must be hidden yet still
// report being in a room.
bool ReplayEntryFixture::inReplay()
{
    ReplayRoom *room = window->replayRoom();
    return room && room->isVisible() && !window->isVisible() && window->isInRoom();
}

// Call only once inReplay() holds, since the room pointer is used unchecked.
void ReplayEntryFixture::leaveReplay()
{
    ReplayRoom *room = window->replayRoom();
    QMetaObject::invokeMethod(room, "slotBackClicked");
    AMaskPopWidget *confirm = nullptr;
    // Hidden popups are passed over; if several are visible the last one found wins, and with none
    // confirm stays null and the assertion stops the helper.
    for (AMaskPopWidget *pop : room->findChildren<AMaskPopWidget *>())
        confirm = pop->isVisible() ? pop : confirm;
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 40000));
    EXPECT_FALSE(room->isVisible());
    EXPECT_FALSE(window->isInRoom());
}
