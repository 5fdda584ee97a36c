/*
 * Builds the inputs the room tests feed to the views: a lesson that has not started, a video
 * frame, a chat message and a room member. Each is made afresh per call, with no shared state.
 */
#include "RoomsTestSupport.h"

#include <calyx/CalyxRecords.h>
#include "lesson/KWOOpenGLWidget.h"
#include "lesson/VideoUser.h"

#include <vector>

namespace roomstest {

QJsonObject lesson(int roomType, int courseType)
{
    return QJsonObject{{"roomType", roomType}, {"courseType", courseType}, {"userFlag", "1001"},
                       {"userName", "小明"},   {"bLivingStart", false},    {"muteStatus", false}};
}

void feedFrame(KWOOpenGLWidget *video)
{
    // Planar 4:2:0 layout: 64 * 48 = 3072 luma bytes and half as many for chroma, 4608 in all.
    // With chroma at 128 the picture has no colour.
    const uint w = 64, h = 48;
    std::vector<uchar> frame(w * h * 3 / 2, 128);
    video->slotReceiveVideoData(frame.data(), w, h);
}

QVariant chatMessage(const QString &text, int role, const QString &userId, const QString &userName)
{
    CMessageInfo info;
    info.text = text;
    info.userId = userId;
    info.userName = userName;
    info.role = role;
    return QVariant::fromValue(info);
}

std::unique_ptr<VideoUser> member(const char *type, bool specialCourse)
{
    return std::make_unique<VideoUser>(QJsonObject{
        {"id", QString::fromLatin1(type) + "-1"}, {"type", type}, {"isSpecialCourseStudent", specialCourse}});
}

} // namespace roomstest

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
