// The classroom window with its cartoon room in a lesson run by the
// controller against the SDK bridge, our own SDK, a real broker and the
// local school server: the skin's view, the group class's hands-up,
// speaking and PK through the signalling dispatch, the recorded chat, the
// report window of a teammate's tile and the kick-off it may end in.
#include "LivingRoom.h"

#include "AChatItemWidget.h"
#include "AChatListWidget.h"
#include "AGroupItemWidget.h"
#include "AGroupListWidget.h"
#include "APkStartWidget.h"
#include "APkingWidget.h"
#include "AToastWidget.h"
#include "CartoonRoom.h"
#include "CartoonSitRoom.h"
#include "CartoonStandRoom.h"
#include "GroupHandsUpWidget.h"
#include "KWOOpenGLWidget.h"
#include "LivingRoomWindowSessionSupport.h"
#include "NormalRoom.h"
#include "RecordingHttpOperator.h"
#include "ReportWidget.h"
#include "VideoUser.h"

#include <AProgressBar.h>

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <memory>

namespace {

using livingsession::postRoute;
using testsupport::SdkHarness;
using testsupport::waitUntil;

const char *const kWindowProperties[] = {
    "teacherClassOn", "isHideTitle", "linkmicStudentId", "handLogId", "InteractiveEnd", "InteractiveLogId",
    "exciseLogId", "exerciseInfo", "groupInfo", "groupName", "pkGroupCode", "chatEditFocusIn"};

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString message(int code, const QJsonValue &data)
{
    return text(QJsonObject{{"code", code}, {"data", data}});
}

// The group of the local student (1) and the teammate (2) with the PK
// against another group.
const QJsonObject kGroupResult{
    {"liveGroupStudentDto", QJsonObject{{"groupCode", "G7"}, {"groupName", QStringLiteral("飞鹰队")}}},
    {"resultList", QJsonArray{QJsonObject{{"qvzStudentId", "1"}, {"studentName", QStringLiteral("小明")},
                                          {"groupCode", "G7"}},
                              QJsonObject{{"qvzStudentId", "2"}, {"studentName", QStringLiteral("小舟")},
                                          {"groupCode", "G7"}}}},
    {"groupPk", QJsonObject{{"groupCode", "G7"}, {"groupName", QStringLiteral("飞鹰队")},
                            {"pkGroupName", QStringLiteral("猛虎队")}}},
    {"pkData", QJsonObject{{"status", 0}, {"totalResult", QJsonObject{{"groupScore", 3}, {"pkGroupScore", 5}}}}}};

class CartoonSession : public livingsession::WindowSession
{
protected:
    static void SetUpTestSuite()
    {
        ControllerSession::SetUpTestSuite();
        pointNetworkCentreAtServer();
    }

    void SetUp() override
    {
        WindowSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window->setRestoreDelayMs(0);
        window->setGroupWaitsMs(0, LivingRoom::SpeakingVideoWaitMs);
        for (const char *path : {"user/live/group/groupInit", "user/live/group/likesCount"})
            ASSERT_TRUE(harness().sim().addRoute(postRoute(path, R"({"success":true,"data":{}})")));
        ASSERT_TRUE(setRoute("user/live/group/getGroupStudent",
                             QJsonObject{{"success", true}, {"code", "SUCCESS"}, {"data", kGroupResult}}));
    }

    void TearDown() override
    {
        WindowSession::TearDown();
        for (const char *name : kWindowProperties) qApp->setProperty(name, QVariant());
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
        if (!harness().sim().addRoute(postRoute("user/live/init", params))) return false;
        return openLesson() && waitUntil([&] { return window->isRoomActive() && window->localUser(); });
    }

    // The group class is entered and its group result laid out.
    bool enterGroupClass()
    {
        return enter(306) && waitUntil([&] { return teammate() && stand()->groupList()->tiles().size() >= 2; });
    }

    void send(int code, const QJsonValue &data) { window->slotOnSignalMsg(code, message(code, data)); }

    CartoonStandRoom *stand() const { return window->cartoonRoom()->standRoom(); }
    CartoonSitRoom *sit() const { return window->cartoonRoom()->sitRoom(); }
    VideoUser *teammate() const { return controller->getVideoUser("tav_s_2"); }

    AGroupItemWidget *tileOf(const VideoUser *user) const
    {
        for (AGroupItemWidget *tile : stand()->groupList()->tiles())
            if (tile->videoUser() == user) return tile;
        return nullptr;
    }

    ReportWidget *reportWindow() const { return window->mainBackWidget()->findChild<ReportWidget *>(); }
};

// The skin picks the view that the lesson is shown in; the other one is
// hidden, and the cartoon view takes the sit or stand layout of the lesson.
TEST_F(CartoonSession, TheSkinPicksTheViewAndItsLayout)
{
    const struct
    {
        int liveMode;
        bool sit;
    } cases[] = {{306, false}, {302, true}, {303, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.liveMode);
        ASSERT_TRUE(enter(c.liveMode));
        EXPECT_EQ(window->roomSkin(), 0);
        EXPECT_TRUE(window->cartoonRoom()->isVisible());
        EXPECT_FALSE(window->normalRoom()->isVisible());
        EXPECT_EQ(window->cartoonRoom()->isSit(), c.sit);
        EXPECT_EQ(window->cartoonRoom()->current(),
                  c.sit ? static_cast<RoomLayout *>(sit()) : static_cast<RoomLayout *>(stand()));
        EXPECT_EQ(window->videoRect(), window->cartoonRoom()->getVideoRect());
        controller->leaveLivingRoom(false);
        window->resetRoomState();
    }
}

// The speaking panel through the dispatch: 1000008 slides the video aside
// for it, a speech result binds the chosen teammate, 1000011 closes it with
// The group result names the PK's groups, a pushed exercise with the PK
// A recorded lesson's chat delivery shows its last 200 lines in the
// A report from a teammate's tile checks and fetches the reasons on the
// server and opens the report window with them; a failed check shows its
// The window goes while the video slides aside and a tile's report check
// The report window opened from the cartoon room posts through the
// lesson's own operator.
TEST(LivingRoomCartoon, ReportWindowPostsThroughTheLessonsOperator)
{
    RecordingHttpOperator http;
    LivingRoomController controller;
    controller.setHttpOperator(&http);
    LivingRoom window(nullptr);
    window.setController(&controller);
    const QJsonObject reasons{{"success", true},
                              {"data", QJsonArray{QJsonObject{{"type", 3}, {"message", QStringLiteral("语音不文明")}}}}};
    emit window.cartoonRoom()->signalShowReportWidget(
        QJsonObject{{"qvzStudentId", "2"}, {"reportInfo", reasons}, {"speakMode", true}});
    auto *report = window.mainBackWidget()->findChild<ReportWidget *>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isSpeakMode());
    EXPECT_EQ(report->reasonButtons().at(0)->text(), QStringLiteral("语音不文明"));
    report->reasonButtons().at(0)->click();
    report->submitButton()->click();
    ASSERT_EQ(http.posts.size(), 1);
    EXPECT_TRUE(http.posts.at(0).path.contains("user/live/group/reportStudent"));
    EXPECT_EQ(http.posts.at(0).body.value("reportQvzStudentId").toVariant().toString(), "2");
    EXPECT_EQ(http.posts.at(0).body.value("reportType").toInt(), 3);
}

} // namespace
