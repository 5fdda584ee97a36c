#pragma once

// The classroom window in a lesson of the cartoon skin over the SDK bridge,
// our own SDK, a real broker and the local school server: the lecturer room
// of a group class (the local student 1 and the teammate 2 in a team that
// plays a PK) or of a plain cartoon lesson.

#include "livingroom/LivingRoom.h"

#include "rooms/AGroupItemWidget.h"
#include "rooms/AGroupListWidget.h"
#include "rooms/CartoonRoom.h"
#include "rooms/CartoonSitRoom.h"
#include "rooms/CartoonStandRoom.h"
#include "group/ReportWidget.h"
#include "lesson/VideoUser.h"
#include "LivingRoomWindowSessionSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cartoonsession {

using livingsession::postRoute;
using testsupport::SdkHarness;
using testsupport::waitUntil;

inline const char *const kWindowProperties[] = {
    "teacherClassOn", "isHideTitle",  "linkmicStudentId", "handLogId", "InteractiveEnd", "InteractiveLogId",
    "exciseLogId",    "exerciseInfo", "groupInfo",        "groupName", "pkGroupCode",    "chatEditFocusIn"};

inline QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString message(int code, const QJsonValue &data)
{
    return text(QJsonObject{{"code", code}, {"data", data}});
}

// The group of the local student (1) and the teammate (2) with the PK
// against another group.
inline const QJsonObject kGroupResult{
    {"liveGroupStudentDto", QJsonObject{{"groupCode", "G7"}, {"groupName", QStringLiteral("飞鹰队")}}},
    {"resultList",
     QJsonArray{QJsonObject{{"qvzStudentId", "1"}, {"studentName", QStringLiteral("小明")}, {"groupCode", "G7"}},
                QJsonObject{{"qvzStudentId", "2"}, {"studentName", QStringLiteral("小舟")}, {"groupCode", "G7"}}}},
    {"groupPk", QJsonObject{{"groupCode", "G7"},
                            {"groupName", QStringLiteral("飞鹰队")},
                            {"pkGroupName", QStringLiteral("猛虎队")}}},
    {"pkData", QJsonObject{{"status", 0}, {"totalResult", QJsonObject{{"groupScore", 3}, {"pkGroupScore", 5}}}}}};

class CartoonSession : public livingsession::WindowSession
{
protected:
    static void SetUpTestSuite()
    {
        ControllerSession::SetUpTestSuite();
        // The tiles and the panel reach the same server through the network
        // centre's operator, which reads this once when it is made.
        const std::string folder = calyxtest::programFolder();
        ASSERT_FALSE(folder.empty()) << "the test runs from a program folder of its own";
        std::ofstream(folder + "/version.ini") << "[Host]\ncloudHost=" << harness().sim().baseUrl() << "\n";
    }

    void SetUp() override
    {
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setRestoreDelayMs(0);
        window->setGroupWaitsMs(0, LivingRoom::SpeakingVideoWaitMs);
        for (const char *path : {"user/live/group/groupInit", "user/live/group/likesCount"})
            ASSERT_TRUE(harness().sim().addRoute(postRoute(path, R"({"success":true,"data":{}})")));
        // No praise under way at the entry: its board, opened when its list
        // comes in time (after the move into the group's room, not before),
        // would lie over the whole video, the bar and the pop-ups these
        // tests click.
        ASSERT_TRUE(
            setRoute("user/live/praise/praiseStatus",
                     QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", QJsonObject{{"logId", "0"}}}}));
        ASSERT_TRUE(setRoute("user/live/group/getGroupStudent",
                             QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", kGroupResult}}));
    }

    void TearDown() override
    {
        WindowSession::TearDown();
        for (const char *name : kWindowProperties)
            qApp->setProperty(name, QVariant());
    }

    bool setRoute(const std::string &path, const QJsonObject &reply, int delayMs = 0)
    {
        return harness().sim().addRoute(postRoute(path, text(reply).toStdString(), delayMs));
    }

    // The lesson of this mode in the cartoon skin is open in the lecturer
    // room, the window entered and its restore run.
    bool enter(int liveMode)
    {
        std::string params = livingsession::kLessonParams;
        const std::string mode = "\"liveMode\":302";
        params.replace(params.find(mode), mode.size(),
                       "\"liveMode\":" + std::to_string(liveMode) + ",\"liveCartoonMode\":1,\"diyLessonId\":4141");
        if (!harness().sim().addRoute(postRoute("user/live/init", params)))
            return false;
        return openLesson() && waitUntil([&] { return window->isRoomActive() && window->localUser(); });
    }

    // The group class is entered and its group result laid out.
    bool enterGroupClass()
    {
        return enter(306) && waitUntil([&] {
                   return qApp->property("groupName").toString() == QStringLiteral("飞鹰队") && teammate()
                          && tileOf(teammate());
               });
    }

    void send(int code, const QJsonValue &data) { window->slotOnSignalMsg(code, message(code, data)); }

    CartoonStandRoom *stand() const { return window->cartoonRoom()->standRoom(); }
    CartoonSitRoom *sit() const { return window->cartoonRoom()->sitRoom(); }
    VideoUser *teammate() const { return controller->getVideoUser("tav_s_2"); }

    AGroupItemWidget *tileOf(const VideoUser *user) const
    {
        for (AGroupItemWidget *tile : stand()->groupList()->tiles())
            if (tile->videoUser() == user)
                return tile;
        return nullptr;
    }

    ReportWidget *reportWindow() const { return window->mainBackWidget()->findChild<ReportWidget *>(); }
};

} // namespace cartoonsession
