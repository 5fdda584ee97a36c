#pragma once

// The classroom window with a real live lesson controller whose requests go
// to the local school server (no SDK session), for the window's own tests:
// lessons as the school server describes them, and the sit room measured.

#include "LivingRoomAccess.h"
#include "LivingRoomLessonFixture.h"

#include "widgets/AMaskPopWidget.h"
#include "interactions/ARedPacketWidget.h"
#include "interactions/AWebInteractWidget.h"
#include "rooms/CartoonRoom.h"
#include "widgets/AToastWidget.h"
#include "HostedHttpOperator.h"
#include "interactions/InteractQuestionWidget.h"
#include "rooms/LiveRoomLayout.h"
#include "LogCapture.h"
#include "classroom/LivingRoomBottomWidget.h"
#include "lesson/LivingRoomController.h"
#include "classroom/LivingRoomTitle.h"
#include "rooms/NormalRoom.h"
#include "rooms/NormalSitRoom.h"
#include "lesson/KWOOpenGLWidget.h"
#include "chat/AChatListWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "QtTestHelpers.h"
#include "SchoolSim.h"
#include "interactions/SignInWidget.h"
#include "lesson/VideoUser.h"
#include "TempDir.h"
#include "XvfbServer.h"
#include "interactions/VoteResultWidget.h"

#include <trellis/AColorRadiusButton.h>

#include <kwonetwork/KWONetworkCenter.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace livingroomtest {

using testsupport::waitUntil;

inline std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The folder the tests leave their pictures in.
inline QString screenshotFolder()
{
    const QString folder = QString::fromUtf8(KWO_LIVING_ROOM_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

inline const QString kBase = QStringLiteral("/tav/learning/studentWin/");

// One lesson as the school server describes it.
struct Lesson
{
    int liveMode = 303;
    int cartoon = 0;
    int switchStream = 1; // the property roomType: 1 lecturer room, 2 assistant room
    bool recorded = false;
    bool classLive = true;
    bool roomMuted = false;
    int courseType = 1;
};

inline QJsonObject paramsReply(const Lesson &l)
{
    const QJsonObject lesson{{"classId", 31},
                             {"lessonId", 41},
                             {"diyLessonId", 4141},
                             {"liveMode", l.liveMode},
                             {"liveCartoonMode", l.cartoon},
                             {"courseType", l.courseType},
                             {"welcomeTip", "欢迎来到<b>课堂</b>"},
                             {"learningClassDto", QJsonObject{{"teacherId", 501},
                                                              {"assistantId", 601},
                                                              {"teacherName", "王老师"},
                                                              {"assistantName", "李助教"},
                                                              {"name", "一班"}}}};
    const QJsonObject sign{
        {"roomId", 770001}, {"sign", "room-sign-secret"}, {"userFlag", "tav_s_7"}, {"userName", "小溪"}};
    return QJsonObject{{"success", true},
                       {"code", "SUCCESS"},
                       {"data", QJsonObject{{"teacherLiveRoomSignDto", sign},
                                            {"assistantLiveRoomSignDto", QJsonObject{{"roomId", "880001"}}},
                                            {"courseLessonDto", lesson},
                                            {"liveRoomUserInfo", QJsonObject{{"userName", "小溪"}}}}}};
}

inline QJsonObject statusReply(const Lesson &l)
{
    const int live = l.classLive ? 1 : 0;
    return QJsonObject{
        {"success", true},
        {"data", QJsonObject{{"switchStream", l.switchStream},
                             {"studentLecturerRoomStatus",
                              QJsonObject{{"teacherRoomLiveStatus", live}, {"teacherRoomMuteStatus", l.roomMuted}}},
                             {"studentAssistantRoomStatus", QJsonObject{{"assistantRoomLiveStatus", live},
                                                                        {"assistantRoomMuteStatus", l.roomMuted},
                                                                        {"teacherRoomMuteStatus", l.roomMuted}}}}}};
}

class LivingRoomTest : public LivingRoomLessonFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        ASSERT_TRUE(answerWithSuccess(sim, {"user/live/group/getGroupStudent", "user/live/special/studentList",
                                            "user/status/collect/status", "user/live/studentEnterRoom",
                                            "user/live/praise/praiseStatus"}));
        http = std::make_unique<HostedHttpOperator>(KWONetworkCenter::getInstance()->getIKWOHttpOperator(),
                                                    QString::fromStdString(sim.baseUrl()));
        setUpRoom(http.get());
    }

    // The controller fetches the lesson's parameters and live status.
    bool open(const Lesson &l) { return takeLesson(sim, paramsReply(l), statusReply(l), l.recorded); }

    int requestsTo(const char *path) const
    {
        return testsupport::jsonArray(sim.requests((kBase + path).toStdString())).size();
    }

    LiveRoomLayout *layout() const { return static_cast<LiveRoomLayout *>(window->normalRoom()->current()); }
    NormalSitRoom *sitRoom() const { return window->normalRoom()->sitRoom(); }

    // A lesson of the sit layout, laid out in a window of the given size (an
    // invalid size keeps the window's own).
    void openSitLesson(const QSize &size = QSize())
    {
        Lesson sit;
        sit.liveMode = 302;
        ASSERT_TRUE(open(sit));
        if (size.isValid())
            window->resize(size);
        window->resetUi();
        ASSERT_EQ(window->sitLayout(), 1);
    }

    // The sit room's parts in the room's own coordinates.
    struct SitParts
    {
        QRect courseware;
        QRect teacher;
        QRect chat;
        QRect bar;
        QRect room;
    };
    // Shows the window at the given size and measures the sit room once
    // what is already posted has run: no later event may be needed.
    SitParts sitPartsAt(const QSize &size)
    {
        window->resize(size);
        window->show();
        QApplication::processEvents();
        NormalSitRoom *room = sitRoom();
        const auto inRoom = [room](const QWidget *w) { return QRect(w->mapTo(room, QPoint(0, 0)), w->size()); };
        return {inRoom(room->coursewareVideo()), inRoom(room->teacherVideo()), inRoom(room->chatContainer()),
                inRoom(room->bottomBar()), room->rect()};
    }

    testsupport::SchoolSim sim;
    std::unique_ptr<HostedHttpOperator> http;
};

} // namespace livingroomtest
