// Orders of joins and leaves of the room, the group and the temporary group,
// with answers held back by the rooms, waiting behind a busy GUI thread,
// refused, or outlived by their session: every back end gives each kind the
// same answers, each join answered at most once and never with another
// join's answer.

#include "BridgeSessionSupport.h"

#include "QtTestHelpers.h"
#include "WaitScale.h"

#include "rtcsim/RtcSimControl.h"

#include <QSignalSpy>

#include <chrono>
#include <sstream>
#include <thread>
#include <tuple>

using namespace calyxtest;

namespace {

struct Backend
{
    const char *platform;
    // The back end has a group engine and a temporary group's engine; where
    // it has none, every join of a group is refused at once.
    bool groups;
    // What the SDK's journal line of an enter of the room holds.
    const char *roomEnter;
    // The user the group's engine enters the group room as ("" without
    // groups).
    const char *groupUser;
};

// One order. Its steps, one letter each, run in one turn of the GUI thread
// unless a step waits:
//   J Join   L Leave   G JoinGroup   g LeaveGroup   T JoinTempGroup
//   t LeaveTempGroup   O Logout, then Login (a new session)
//   H the rooms hold their answers from here   R they give them, in order
//   N the answers held are never given (and none is held from here)
//   B the GUI thread is busy while the answers come (they wait in the
//     bridge's queue)   X the student's next enter is refused
//   Y the group's next enter is refused
//   W wait until the answers asked so far came
//   E wait until the room's joins asked so far sent their enters (a back
//     end may send one only once its login was noticed)
//   K the session is taken over elsewhere (a kick-off): the student is out
//     of every room within a moment, whatever the rooms still hold
// The answers each kind gets, in order: "ok" a join that entered, "refused"
// one that did not, "any" either (a join of the room that a further one
// overtook before its answer came: the room entered again in its place). A join that a leave or the session's end ended
// gets none. Where the room's last step is a leave, the student ends in no room.
struct Order
{
    const char *name;
    const char *what;
    const char *steps;
    const char *room;
    const char *group;
    const char *temp;
};

const Order kOrders[] = {
    {"Join", "a join", "J", "ok", "", ""},
    {"RefusedJoin", "a refused join, then one that enters", "X J W J", "refused ok", "", ""},
    {"RoomSwitch", "a room switch in one turn", "J L J", "ok", "", ""},
    {"RoomSwitchAnswerQueued", "a room switch while the answer waits in the queue", "J B L J", "ok", "", ""},
    {"RoomSwitchAnswerHeld", "a room switch while the room holds its answer", "H J L J R", "ok", "", ""},
    {"GroupAnswerQueuedAcrossRoomSwitch", "a group's answer waiting in the queue across a room switch", "J W G B L J",
     "ok ok", "ok", ""},
    {"GroupAnswerHeldAcrossRoomSwitch", "a group's answer held by its room across a room switch", "J W H G L J R",
     "ok ok", "ok", ""},
    {"TempAnswerQueuedAcrossRoomSwitch", "a temporary group's answer waiting in the queue across a room switch",
     "J W T B L J", "ok ok", "", "ok"},
    {"GroupSwitch", "a group switch in one turn", "J W G g G", "ok", "ok", ""},
    {"GroupSwitchAnswerQueued", "a group switch while the answer waits in the queue", "J W G B g G", "ok", "ok", ""},
    {"SecondGroup", "a second group's join without a leave of the first", "J W G W G", "ok", "ok ok", ""},
    {"SecondGroupAnswerHeld", "a second group's join while the first group's answer is held", "J W H G G R", "ok", "ok",
     ""},
    {"TempSwitchAnswerHeld", "a temporary group switch while the room holds its answer", "H T t T R", "", "", "ok"},
    {"AllLeftAnswersHeld", "joins of every kind left while their answers are held", "H J G T t g L R", "", "", ""},
    {"LogoutAnswersHeld", "joins ended by a logout while their answers are held", "H J G T O R J W G T", "ok", "ok",
     "ok"},
    {"RefusedJoinHeldAcrossLogin", "a refused join ended by a logout, its answer held across the login",
     "X H J E O J R", "ok", "", ""},
    {"AllHeldAcrossLogin", "held joins of every kind across a logout and the next session's joins", "H J G T O J G T R",
     "ok", "ok", "ok"},
    {"SecondJoinAfterTheAnswer", "a second join of the room, not left, after the first's answer", "J W J", "ok ok", "",
     ""},
    {"SecondJoinAnswerQueued", "a second join of the room, not left, while the first's answer waits in the queue",
     "J B J", "ok ok", "", ""},
    // The refusal is set once the first join's enter went out, and the leave
    // comes once it did: a back end that enters only once its login was
    // noticed would otherwise send the first enter after the refusal (the
    // first enter is refused, the second enters) or never (the second is
    // the one refused), as the machine's load decides.
    {"RefusedJoinOfTheRoomBeingLeft", "a join of the room being left, refused, while the first's answer is held",
     "H J E X L J R", "refused", "", ""},
    {"RefusedFirstJoinOfTheRoomBeingLeft", "the first join's enter refused and held, the room left and joined again",
     "H X J E L J R", "ok", "", ""},
    {"RefusedJoinAfterALeaveAnswersHeld", "a refused join after a leave, the first join's answer held", "H J E L X J",
     "refused", "", ""},
    {"SecondLeaveOfAJoinAnswerHeld", "two leaves of a join whose answer is held", "J H L L", "", "", ""},
    {"SecondLeaveOfAJoin", "two leaves of a join in its own turn", "J L L", "", "", ""},
    {"SecondLeaveOfAJoinAnswerQueued", "two leaves of a join while its answer waits in the queue", "J B L L", "", "",
     ""},
    // Found by the generated orders: a TRTC answer lost at a release was
    // still counted as owed, and each later session's first answer was
    // taken for it.
    {"SecondJoinAnswersHeld", "a second join of the room, not left, while the rooms hold the answers", "H J J",
     "any ok", "", ""},
    {"AnswerNeverGivenAcrossLogin", "a join ended by a logout whose answer the room never gives, then a new one",
     "H J E O N J W J", "ok ok", "", ""},
    {"RefusedGroupJoinOfTheGroupBeingLeft", "a join of the group being left, refused, while the first's answer is held",
     "J W H G E Y g G R", "ok", "refused", ""},
    // Found by the generated orders (as H J L G L K, which fails only where
    // the enter went out before the leave): the video-conference engine
    // hung up a call left while it was being placed only once it connected,
    // and the student stayed in the room while the room held its answer.
    {"KickOffAfterALeaveAnswerHeld", "a kick-off after the leave of a join whose answer is held", "H J E L G L K", "",
     "", ""},
};

// Sign of each answer: "ok" or "refused".
std::string answersOf(const QSignalSpy &spy)
{
    std::string text;
    for (const QList<QVariant> &answer : spy)
        text += std::string(text.empty() ? "" : " ") + (answer.at(0).toInt() >= 0 ? "ok" : "refused");
    return text;
}

int countOf(const char *answers)
{
    std::istringstream words(answers);
    int n = 0;
    for (std::string word; words >> word;)
        ++n;
    return n;
}

// On a back end without groups, each of the group's joins is refused.
std::string refusals(const char *steps, char join)
{
    std::string text;
    for (const char *c = steps; *c; ++c)
        if (*c == join)
            text += std::string(text.empty() ? "" : " ") + "refused";
    return text;
}

// The answers are the expected ones, "any" standing for either.
bool answersMatch(const std::string &answers, const std::string &expected)
{
    std::istringstream got(answers);
    std::istringstream want(expected);
    std::string a;
    std::string w;
    while (want >> w) {
        if (!(got >> a) || (w != "any" && a != w))
            return false;
    }
    return !(got >> a);
}

using Row = std::tuple<Backend, Order>;

class BridgeJoinOrders : public BridgeSession, public ::testing::WithParamInterface<Row>
{
protected:
    void serveRooms()
    {
        const Backend &b = std::get<0>(GetParam());
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getResources", liveResources(b.platform, 880001, "sig-s-1"))));
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getGroupResources", liveResources(b.platform, 880101, "sig-g"))));
        ASSERT_TRUE(
            harness().sim().addRoute(okRoute("/live/getTempResources", liveResources(b.platform, 990001, "sig-t"))));
    }
    // Logs in and makes the temporary group's engine where there is one.
    void startSession()
    {
        ASSERT_TRUE(login());
        if (!std::get<0>(GetParam()).groups)
            return;
        QSignalSpy initialised(sdk(), &CSDKManager::sigLiveTempGroupInitialized);
        sdk()->initTempLiveEngine(880001, QStringLiteral("temp-1"));
        ASSERT_TRUE(waitCount(initialised, 1));
        ASSERT_EQ(initialised.at(0).at(0).toInt(), 0);
    }

    void run(const Order &order)
    {
        SCOPED_TRACE(std::string(order.what) + ": " + order.steps);
        serveRooms();
        startSession();
        QSignalSpy room(sdk(), &CSDKManager::sigOnJoin);
        QSignalSpy group(sdk(), &CSDKManager::sigOnJoinGroup);
        QSignalSpy temp(sdk(), &CSDKManager::sigOnJoinTempGroup);
        QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
        QSignalSpy kickOff(sdk(), &CSDKManager::sigKickOff);
        // The joins asked since the last wait or session end, by kind.
        int asked[3] = {0, 0, 0};
        QSignalSpy *spies[3] = {&room, &group, &temp};
        int answeredBefore[3] = {0, 0, 0};
        const char *roomEnter = std::get<0>(GetParam()).roomEnter;
        const size_t entersBefore = rtcsim::control::journalLines(roomEnter).size();
        size_t roomJoins = 0;
        for (const char *step = order.steps; *step; ++step) {
            if (takeJoinStep(sdk(), *step, kStudent, std::get<0>(GetParam()).groupUser)) {
                asked[0] += *step == 'J' ? 1 : 0;
                roomJoins += *step == 'J' ? 1 : 0;
                asked[1] += *step == 'G' ? 1 : 0;
                asked[2] += *step == 'T' ? 1 : 0;
                continue;
            }
            switch (*step) {
            case ' ':
                break;
            case 'B':
                // Long enough for the rooms to answer; nothing runs the
                // bridge's queue meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::scaledMs(300)));
                break;
            case 'W':
                for (int kind = 0; kind < 3; ++kind) {
                    ASSERT_TRUE(waitCount(*spies[kind], answeredBefore[kind] + asked[kind]));
                    answeredBefore[kind] = spies[kind]->count();
                    asked[kind] = 0;
                }
                break;
            case 'E':
                ASSERT_TRUE(
                    rtcsim::control::waitJournal(roomEnter, entersBefore + roomJoins, testsupport::scaledMs(5000)));
                break;
            case 'K': {
                static int kicks = 0;
                const std::string text = testsupport::SdkHarness::teacherText(
                    2010403, "order-kick-" + std::to_string(++kicks), "{\"userSid\":\"sid-other\"}");
                ASSERT_TRUE(publishUntil(text, [&] { return !kickOff.isEmpty(); }));
                const std::string groupUser = std::get<0>(GetParam()).groupUser;
                EXPECT_TRUE(testsupport::waitUntil(
                    [&] {
                        return rtcsim::control::memberRooms(kStudent).empty()
                               && (groupUser.empty() || rtcsim::control::memberRooms(groupUser).empty());
                    },
                    2000))
                    << "in a room after the kick-off";
                break;
            }
            case 'O': {
                const int logouts = logout.count();
                sdk()->Logout();
                ASSERT_TRUE(waitCount(logout, logouts + 1));
                startSession();
                // The ended session's joins are owed no answer.
                for (int kind = 0; kind < 3; ++kind) {
                    answeredBefore[kind] = spies[kind]->count();
                    asked[kind] = 0;
                }
                break;
            }
            default:
                FAIL() << "no step " << *step;
            }
        }
        rtcsim::control::holdEnterAnswers(false);
        const Backend &b = std::get<0>(GetParam());
        const std::string expected[3] = {order.room, b.groups ? order.group : refusals(order.steps, 'G'),
                                         b.groups ? order.temp : refusals(order.steps, 'T')};
        const char *names[3] = {"room", "group", "temporary group"};
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_TRUE(waitCount(*spies[kind], countOf(expected[kind].c_str()))) << names[kind];
        // Anything that would still come (a second answer, a shifted one).
        settle(500);
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_TRUE(answersMatch(answersOf(*spies[kind]), expected[kind]))
                << names[kind] << ": " << answersOf(*spies[kind]) << ", not " << expected[kind];
        const std::string steps = order.steps;
        if (steps.find_last_of("JL") != std::string::npos && steps[steps.find_last_of("JL")] == 'L') {
            const auto inRoom = [] {
                for (const std::string &room : rtcsim::control::memberRooms(kStudent))
                    if (room == kRoom || room == std::string("xy-") + kRoom)
                        return true;
                return false;
            };
            EXPECT_TRUE(testsupport::waitUntil([&] { return !inRoom(); }, 2000)) << "in the room after its leave";
        }
    }
};

TEST_P(BridgeJoinOrders, EachKindGetsItsOwnAnswers)
{
    run(std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Orders, BridgeJoinOrders,
                         ::testing::Combine(::testing::Values(Backend{"rtc_tencent", true, "roomId=880001 ", kStudent},
                                                              Backend{"rtc_huawei", true, "joinRoom 880001 ",
                                                                      "880101.tav_s_1"},
                                                              Backend{"svc_xylink", false, "makeCall(xy-880001,", ""}),
                                            ::testing::ValuesIn(kOrders)),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return std::string(std::get<0>(info.param).platform) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
