// The lesson-parameter reply of the school API, as the live lesson
// controller takes it: the first byte chooses a normal lesson ("live/init")
// or a recorded one ("live/lecture"), the rest is the reply body.
#include "FuzzApp.h"
#include "LiveLesson.h"
#include "SchoolReplyFeed.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApp::withoutLeakChecksPerInput(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzApp::ensure();
    static SchoolReplyFeed *feed = new SchoolReplyFeed; // lives until the process ends
    const bool recorded = data[0] & 1;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QJsonObject lesson{{"courseId", 9001}};
    if (recorded)
        lesson.insert(
            "learningLetureDto",
            QJsonObject{{"courseTypeFlag", 2}, {"lectureId", 31}, {"lecturePackageId", 32}, {"lectureType", 1}});
    LiveLesson live(*feed, lesson);
    live.reply(recorded ? "user/live/lecture" : "user/live/init", body);
    return 0;
}
