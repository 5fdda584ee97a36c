// The live-status reply of the school API, as the live lesson controller
// takes it on the way into a lesson: the lesson parameters came first (a
// fixed valid reply), then the input is the status reply's body.
#include "FuzzApp.h"
#include "LiveLesson.h"
#include "SchoolReplyFeed.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// A normal lesson's parameters as the school server gives them.
const char kLessonParams[] = R"({"success":true,"code":"SUCCESS","message":"","data":{
"teacherLiveRoomSignDto":{"appId":1400,"role":2,"roomId":880001,"sign":"s","userFlag":"tav_s_7",
"userName":"x","requestId":"r","expire":1798761600,"random":"d","groupId":"class-7002","subGroupId":"group-1"},
"assistantLiveRoomSignDto":{"roomId":880002},
"courseLessonDto":{"classId":3101,"lessonId":7002,"liveMode":302,"courseType":1,"userLectureId":0,
"rylPlaybackId":0,"hlsPlaybackId":0,"learningClassDto":{"teacherId":501,"assistantId":601,
"teacherName":"t","assistantName":"a","name":"c"}},"liveRoomUserInfo":{"userName":"x"}}})";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApp::withoutLeakChecksPerInput(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    static SchoolReplyFeed *feed = new SchoolReplyFeed; // lives until the process ends
    LiveLesson live(*feed, QJsonObject{{"courseId", 9001}});
    live.reply("user/live/init", QByteArray(kLessonParams));
    live.reply("user/live/v2/status", QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
