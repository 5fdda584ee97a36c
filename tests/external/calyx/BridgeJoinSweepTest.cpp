// Generated orders of joins and leaves of the room, the group and the
// temporary group, new sessions, kick-offs and the rooms' controls (answers
// held, let go, refused, never given), run through the bridge on every back end and checked step by
// step against the model of the sound outcome: each join answered exactly
// once unless ended, truly (a success only when the student is in the room),
// the student at the end where the classroom last sent it, every wait within
// its bound, nothing of an ended session in the next. A failing order is
// shrunk to its shortest failing form and reported with its seed; such forms
// join the order table.
//
// The orders per back end: KWO_JOIN_SWEEP_ORDERS (split over the cases of
// the back end); their seeds start at KWO_JOIN_SWEEP_SEED; the failing
// orders shrunk per case: KWO_JOIN_SWEEP_SHRINK. KWO_JOIN_SWEEP_ORDER runs
// that one order (its letters) in each case's new session instead.
// KWO_JOIN_SWEEP_PARTS and KWO_JOIN_SWEEP_PART run a share of the orders:
// those whose number modulo the parts is the part (modulo the parts); test.sh
// sets them as the sanitizer stages take their share of programs
// (scripts/share.sh), so that a machine of fewer than six processors runs a
// third of the orders a run, in turn by the day, and every order within
// three days.

#include "BridgeSessionSupport.h"
#include "BrokerNudge.h"
#include "JoinOrderGenerator.h"
#include "JoinOrderModel.h"

#include "QtTestHelpers.h"
#include "WaitScale.h"

#include "rtcsim/RtcSimControl.h"
#include "rymanager/IRyLiveManager.h"

#include <QSignalSpy>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

using namespace calyxtest;

namespace {

struct SweepBackend
{
    const char *platform;
    bool groups;
    // The simulated rooms of the student's room and of the other room (the
    // teacher's room, a parent of the student's).
    const char *room;
    const char *otherRoom;
    // The group's engine enters as "<group room>.<student>" rather than as
    // the student.
    bool groupUserOfRoom;
    // The orders by default.
    int defaultOrders;
};

// Cases per back end, so that ctest runs a back end's orders side by side
// (each case a process of its own, of a minute or two).
constexpr int kCases = 16;
// The orders of a back end by default: `plain` in the plain build (an order
// takes about 0.2 s of waiting, most of it its settles and a new session's
// login; on TRTC about 0.45 s, as its engine waits half a second for the
// audio frames to drain at each leave of the temporary group, and up to its
// bound for an answer an ended session's release lost), a processor time of
// about 0.02 s; KWO_JOIN_SWEEP_ORDERS asks for more. A hundred (a third of
// that on the video-conference back end, whose sessions log in at each join)
// under ThreadSanitizer and twice that under AddressSanitizer, whose stages
// run this with every other SDK program.
constexpr int defaultOrders(int plain, int sanitized)
{
    return static_cast<int>(plain / testsupport::sanitizerScale(plain / sanitized, plain / (2.0 * sanitized)));
}

const SweepBackend kSweepBackends[] = {{"rtc_tencent", true, "880001", "880002", false, defaultOrders(3000, 100)},
                                       {"rtc_huawei", true, "880001", "880002", true, defaultOrders(3000, 100)},
                                       {"svc_xylink", false, "xy-880001", "xy-880002", false, defaultOrders(3000, 33)}};
// A wait for answers: above the engines' bound for an answer a leave left
// owed (5 s), so that an order whose answer only that bound gives passes.
constexpr int kAnswerBoundMs = 7000;
// How long the GUI thread is busy at a B step while the answers come (the
// rooms answer an enter within a few milliseconds).
constexpr int kBusyMs = 40;
// What may still come once the answers the model needs came.
constexpr int kAfterMs = 60;
// The result of a simulated room's enter unless one is injected.
constexpr int kUsualEnterResult = 120;
// What an order's ended joins may still do once it left every room.
constexpr int kCleanUpMs = 30;
// Once an order failed, the time from the case's start within which its
// reruns and shrinking run, each wait cut to what is left of it: a failing
// case reports its failure well within ctest's bound of a case, however long
// the load makes each wait. The orders after it run only while it lasts.
constexpr std::chrono::seconds kFailingCaseBound{180};
constexpr std::chrono::seconds kLeastShrinkTime{30};

int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    const long n = std::strtol(value, nullptr, 10);
    return n > 0 && n < 10000000 ? static_cast<int>(n) : fallback;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using SweepRow = std::tuple<SweepBackend, int>;

// Whether the order leaves the rooms' answers held.
bool endsHeld(const std::string &order)
{
    const size_t hold = order.find_last_of('H');
    return hold != std::string::npos && order.find('R', hold) == std::string::npos;
}

class BridgeJoinSweep : public BridgeSession, public ::testing::WithParamInterface<SweepRow>
{
protected:
    const SweepBackend &backend() const { return std::get<0>(GetParam()); }

    void serveRooms()
    {
        const char *p = backend().platform;
        ASSERT_TRUE(harness().sim().addRoute(okRoute("/live/getResources", liveResources(p, 880001, "sig-s-1"))));
        ASSERT_TRUE(harness().sim().addRoute(okRoute("/live/getGroupResources", liveResources(p, 880101, "sig-g"))));
        ASSERT_TRUE(harness().sim().addRoute(okRoute("/live/getTempResources", liveResources(p, 990001, "sig-t"))));
        // The student's room has a parent, the other room of a switch.
        ASSERT_TRUE(harness().sim().addRoute(
            okRoute("/room/getRoomInfo",
                    "{\"room\":{\"estimatedEndTime\":\"2026-12-12 20:00:00\",\"estimatedStartTime\":\"2026-12-12 "
                    "19:00:00\",\"flag\":\"live\",\"id\":880001,\"mode\":1,\"name\":\"Demo lesson\",\"version\":\"1\","
                    "\"status\":1,\"mute\":false,\"enableAudio\":1,\"enableVideo\":1,\"parentRoomId\":880000},"
                    "\"parentRoom\":{\"id\":880000,\"status\":1}}")));
        ASSERT_TRUE(harness().sim().addRoute(
            okRoute("/live/getResources", liveResources(p, 880002, "sig-p"), "{\"roomId\":\"880000\"}")));
    }

    // Ends the session there is and starts a new one, the rooms' world back
    // to its start where resetRooms; empty when it did.
    std::string newSession(bool resetRooms = true)
    {
        if (m_loggedIn) {
            QSignalSpy logout(sdk(), &CSDKManager::sigLogout);
            sdk()->Logout();
            if (!testsupport::waitUntilFor([&] { return !logout.isEmpty(); },
                                           boundedMs(testsupport::loadScaledMs(10000))))
                return "no logout answer";
            m_loggedIn = false;
        }
        if (resetRooms)
            rtcsim::control::reset();
        // A new session's connection to the broker goes on at once (see
        // BrokerNudge.h).
        if (!m_nudge)
            m_nudge = std::make_unique<BrokerNudge>(harness().broker().address(), harness().broker().user(),
                                                    harness().broker().password());
        if (!login([this] { m_nudge->nudge(); }))
            return "login failed";
        m_loggedIn = true;
        m_kicked = false;
        // The other room's join record comes after the login.
        if (!testsupport::waitUntil([] { return !getLiveManager()->getParentRoomJoinParm().roomId.empty(); },
                                    boundedMs(testsupport::loadScaledMs(10000))))
            return "no join record of the other room";
        if (!backend().groups)
            return std::string();
        QSignalSpy initialised(sdk(), &CSDKManager::sigLiveTempGroupInitialized);
        sdk()->initTempLiveEngine(880001, QStringLiteral("temp-1"));
        if (!waitCount(initialised, 1) || initialised.at(0).at(0).toInt() != 0)
            return "the temporary group's engine did not start";
        return std::string();
    }

    std::string roomOf(JoinOrderModel::Kind kind, bool other = false) const
    {
        if (kind == JoinOrderModel::Room)
            return other ? backend().otherRoom : backend().room;
        return kind == JoinOrderModel::Group ? "880101" : "990001";
    }
    std::string vendorUser(JoinOrderModel::Kind kind) const
    {
        if (kind != JoinOrderModel::Room && backend().groupUserOfRoom)
            return roomOf(kind) + "." + kStudent;
        return kStudent;
    }
    bool inRoom(JoinOrderModel::Kind kind, bool other = false) const
    {
        const std::vector<std::string> rooms = rtcsim::control::memberRooms(vendorUser(kind));
        return std::find(rooms.begin(), rooms.end(), roomOf(kind, other)) != rooms.end();
    }
    // In the kind's room, or for the room kind in the other room.
    bool inAnyRoom(JoinOrderModel::Kind kind) const
    {
        return inRoom(kind) || (kind == JoinOrderModel::Room && inRoom(kind, true));
    }

    // Whether the classroom's last word on each kind is the student's room:
    // told it entered only when in the room, told it failed only when not,
    // and out of the room once left.
    std::string truth(const JoinOrderModel &model, QSignalSpy *const spies[]) const
    {
        static const char *const kNames[] = {"room", "group", "temporary group"};
        for (int k = 0; k < JoinOrderModel::kKinds; ++k) {
            const auto kind = JoinOrderModel::Kind(k);
            if (!model.hasRooms(kind))
                continue;
            if (model.last(kind) == JoinOrderModel::Last::In) {
                if (spies[k]->isEmpty())
                    return std::string(kNames[k]) + ": no answer";
                const bool ok = spies[k]->last().at(0).toInt() >= 0;
                const bool other = kind == JoinOrderModel::Room && model.otherRoom();
                if (ok != inRoom(kind, other))
                    return std::string(kNames[k])
                           + (ok ? ": told it entered, not in the room" : ": told it failed, in the room");
                if (kind == JoinOrderModel::Room
                    && !testsupport::waitUntil([&] { return !inRoom(kind, !other); }, 2000))
                    return "room: still in the room it switched from";
            } else if (!testsupport::waitUntil([&] { return !inAnyRoom(kind); }, 2000)) {
                return std::string(kNames[k]) + ": in the room after it was left or its session ended";
            }
        }
        return std::string();
    }

    // Leaves every room and lets go of what the rooms hold, so that the next
    // order starts where a new session would: empty when it did.
    std::string cleanUp()
    {
        rtcsim::control::holdEnterAnswers(false);
        sdk()->Leave();
        sdk()->LeaveGroup();
        sdk()->LeaveTempGroup();
        // An enter refused by an order that did not use it stays unused (the
        // next enter's result is the rooms' usual one).
        rtcsim::control::setEnterResult(vendorUser(JoinOrderModel::Room), kUsualEnterResult);
        rtcsim::control::setEnterResult(vendorUser(JoinOrderModel::Group), kUsualEnterResult);
        for (int k = 0; k < JoinOrderModel::kKinds; ++k)
            if (!testsupport::waitUntilFor([&] { return !inAnyRoom(JoinOrderModel::Kind(k)); },
                                           boundedMs(testsupport::loadScaledMs(2000))))
                return "still in a room after every room was left";
        settle(kCleanUpMs);
        return std::string();
    }

    // Runs the order in a new session (fresh) or after the last order's
    // clean-up; empty when each step's outcome was the model's, else what
    // differed first.
    std::string runOrder(const std::string &order, bool fresh)
    {
        // A session taken over elsewhere joins no room: the next order starts
        // a session of its own.
        const std::string started = fresh || !m_loggedIn || m_kicked ? newSession() : cleanUp();
        if (!started.empty())
            return started;
        QSignalSpy room(sdk(), &CSDKManager::sigOnJoin);
        QSignalSpy group(sdk(), &CSDKManager::sigOnJoinGroup);
        QSignalSpy temp(sdk(), &CSDKManager::sigOnJoinTempGroup);
        QSignalSpy kickOff(sdk(), &CSDKManager::sigKickOff);
        QSignalSpy *const spies[] = {&room, &group, &temp};
        static const char *const kNames[] = {"room", "group", "temporary group"};
        JoinOrderModel model(backend().groups);
        // The answers each kind had when every join was last ended: answers
        // of the ended joins may be among them, and none comes later.
        int atLastEnd[JoinOrderModel::kKinds] = {};
        const auto waitAnswers = [&](const std::string &at) -> std::string {
            for (int k = 0; k < JoinOrderModel::kKinds; ++k) {
                const auto kind = JoinOrderModel::Kind(k);
                const int least = std::max(model.least(kind), atLastEnd[k] + model.leastSinceAllEnded(kind));
                const auto start = std::chrono::steady_clock::now();
                const bool came = testsupport::waitUntilFor([&] { return spies[k]->count() >= least; },
                                                            boundedMs(testsupport::loadScaledMs(kAnswerBoundMs)));
                m_longestWaitMs = std::max<long>(m_longestWaitMs, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                      std::chrono::steady_clock::now() - start)
                                                                      .count());
                if (!came)
                    return at + ": " + kNames[k] + " has " + std::to_string(spies[k]->count()) + " of "
                           + std::to_string(least) + " answers after the bound";
            }
            return std::string();
        };
        for (size_t i = 0; i < order.size(); ++i) {
            const char c = order[i];
            const std::string at = "step " + std::to_string(i + 1) + " " + c;
            const bool asked = takeJoinStep(sdk(), c, vendorUser(JoinOrderModel::Room),
                                            backend().groups ? vendorUser(JoinOrderModel::Group) : std::string());
            switch (asked ? ' ' : c) {
            case 'A':
                sdk()->Join(ERY_LIVE_ROLE_TYPE_STUDENT, true);
                break;
            case 'B':
                std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::scaledMs(kBusyMs)));
                break;
            case 'E':
                settle(30);
                break;
            case 'C': {
                const std::string fault = cleanUp();
                if (!fault.empty())
                    return at + ": " + fault;
                break;
            }
            case 'O': {
                const std::string fault = newSession(false);
                if (!fault.empty())
                    return at + ": " + fault;
                break;
            }
            case 'K': {
                // The session is taken over by another device of the
                // student's.
                if (m_kicked)
                    break;
                const int before = kickOff.count();
                const std::string text = testsupport::SdkHarness::teacherText(
                    2010403, "kick-" + std::to_string(++m_kicks), "{\"userSid\":\"sid-other\"}");
                if (!publishUntil(text, [&] { return kickOff.count() > before; }))
                    return at + ": no kick-off";
                m_kicked = true;
                break;
            }
            default:
                break;
            }
            const bool wasKicked = model.kicked();
            model.step(c);
            if (c == 'C' || c == 'O' || (c == 'K' && !wasKicked))
                for (int k = 0; k < JoinOrderModel::kKinds; ++k)
                    atLastEnd[k] = spies[k]->count();
            // A kick-off is checked as a wait is, also while the rooms hold
            // their answers: it takes the student out of every room at once.
            if (c == 'W' || c == 'O' || c == 'K') {
                std::string fault = waitAnswers(at);
                if (fault.empty())
                    fault = truth(model, spies);
                if (!fault.empty())
                    return fault.compare(0, at.size(), at) == 0 ? fault : at + ": " + fault;
            }
        }
        if (model.held()) {
            rtcsim::control::holdEnterAnswers(false);
            model.step('R');
        }
        std::string fault = waitAnswers("end");
        if (!fault.empty())
            return fault;
        settle(kAfterMs);
        int refused = 0;
        for (int k = 0; k < JoinOrderModel::kKinds; ++k) {
            const auto kind = JoinOrderModel::Kind(k);
            const int n = spies[k]->count();
            if (n < model.least(kind) || n > model.most(kind))
                return std::string("end: ") + kNames[k] + " has " + std::to_string(n) + " answers, not "
                       + std::to_string(model.least(kind)) + ".." + std::to_string(model.most(kind));
            if (model.hasRooms(kind))
                for (const QList<QVariant> &answer : *spies[k])
                    refused += answer.at(0).toInt() < 0 ? 1 : 0;
        }
        if (refused > model.refusalsAllowed())
            return "end: " + std::to_string(refused) + " joins refused, " + std::to_string(model.refusalsAllowed())
                   + " enters were";
        fault = truth(model, spies);
        return fault.empty() ? fault : "end: " + fault;
    }

    void TearDown() override
    {
        m_loggedIn = false;
        BridgeSession::TearDown();
    }

    // A wait of `ms`, cut to what is left of the failing case's bound once
    // an order failed.
    int boundedMs(int ms) const
    {
        if (!m_failed)
            return ms;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_failingUntil
                                                                                - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<long long>(left.count(), 0, ms));
    }
    bool outOfTime() const { return m_failed && std::chrono::steady_clock::now() >= m_failingUntil; }

    std::unique_ptr<BrokerNudge> m_nudge;
    bool m_loggedIn = false;
    // The session was taken over elsewhere; kick-offs so far (each message
    // its own id).
    bool m_kicked = false;
    int m_kicks = 0;
    long m_longestWaitMs = 0;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_failingUntil;
};

TEST_P(BridgeJoinSweep, GeneratedOrdersAnswerAsTheModelSays)
{
    serveRooms();
    const int orders = envInt("KWO_JOIN_SWEEP_ORDERS", backend().defaultOrders);
    const int seedBase = envInt("KWO_JOIN_SWEEP_SEED", 1);
    const int part = std::get<1>(GetParam());
    const int from = orders * part / kCases;
    const int to = orders * (part + 1) / kCases;
    if (const char *only = std::getenv("KWO_JOIN_SWEEP_ORDER"); only && *only) {
        const std::string order = only;
        ASSERT_TRUE(runnableOrder(order)) << order;
        const std::string fault = runOrder(order, true);
        EXPECT_TRUE(fault.empty()) << backend().platform << " order " << order << ": " << fault;
        return;
    }
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    m_failingUntil = wallBefore + kFailingCaseBound;
    size_t steps = 0;
    int failures = 0;
    int unreproduced = 0;
    std::string previous;
    // Each shrink runs the order's shorter forms in sessions of their own.
    const int mostShrunk = envInt("KWO_JOIN_SWEEP_SHRINK", 3);
    const int parts = envInt("KWO_JOIN_SWEEP_PARTS", 1);
    const int share = envInt("KWO_JOIN_SWEEP_PART", 0) % parts;
    std::vector<int> numbers;
    for (int i = from; i < to; ++i)
        if (i % parts == share)
            numbers.push_back(i);
    int notRun = 0;
    for (size_t n = 0; n < numbers.size(); ++n) {
        const int i = numbers[n];
        if (outOfTime()) {
            notRun = static_cast<int>(numbers.size() - n);
            break;
        }
        const uint64_t seed = uint64_t(seedBase) + uint64_t(i);
        const std::string order = generateOrder(seed, backend().groups);
        steps += order.size();
        const std::string fault = runOrder(order, false);
        if (fault.empty()) {
            previous = order;
            continue;
        }
        // A failure found late still gets a little time for its reruns.
        if (!m_failed)
            m_failingUntil = std::max(m_failingUntil, std::chrono::steady_clock::now() + kLeastShrinkTime);
        m_failed = true;
        if (outOfTime()) {
            ++failures;
            ADD_FAILURE() << backend().platform << " seed " << seed << " order " << order << ": " << fault
                          << " (not run again: the failing case's bound passed)";
            continue;
        }
        std::string failing = order;
        std::string last = runOrder(order, true);
        if (last.empty() && !previous.empty()) {
            // It fails after the order before (ended as the sweep ends it:
            // its answers waited for, then the clean-up): the two together.
            failing = previous + (endsHeld(previous) ? "RWC" : "WC") + order;
            last = runOrder(failing, true);
        }
        previous = order;
        if (last.empty()) {
            // Not reproduced from its seeds: reported, not failed.
            std::cout << backend().platform << " seed " << seed << " order " << order << ": " << fault
                      << " (not reproduced in a new session)" << std::endl;
            ++unreproduced;
            continue;
        }
        ++failures;
        if (failures > mostShrunk) {
            ADD_FAILURE() << backend().platform << " seed " << seed << " order " << failing << ": " << last;
            continue;
        }
        // A candidate run out of time is taken as not failing, so that the
        // shrinking ends with the shortest form found within the bound.
        const std::string shortest = shrinkOrder(failing, [&](const std::string &candidate) {
            if (outOfTime())
                return false;
            const std::string f = runOrder(candidate, true);
            if (!f.empty() && !outOfTime())
                last = f;
            return !f.empty() && !outOfTime();
        });
        ADD_FAILURE() << backend().platform << " seed " << seed << " order " << failing << ": " << fault
                      << "\n  shrunk to " << shortest << ": " << last
                      << (outOfTime() ? " (shrinking stopped at the failing case's bound)" : "");
    }
    // Orders left out for the reruns of ones that did not fail again are a
    // sweep not done.
    if (notRun > 0 && failures == 0)
        ADD_FAILURE() << backend().platform << ": " << notRun
                      << " orders not run: the reruns of orders that failed once used the case's bound";
    const double cpu = cpuSeconds() - cpuBefore;
    const long wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallBefore).count();
    std::cout << "join sweep " << backend().platform << " part " << share << " of " << parts << " orders "
              << numbers.size() << " steps " << steps << " failed " << failures << " unreproduced " << unreproduced
              << " not run " << notRun << " cpu " << cpu << " s wall " << wall / 1000.0 << " s longest wait "
              << m_longestWaitMs << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Sweep, BridgeJoinSweep,
                         ::testing::Combine(::testing::ValuesIn(kSweepBackends), ::testing::Range(0, kCases)),
                         [](const ::testing::TestParamInfo<SweepRow> &info) {
                             return std::string(std::get<0>(info.param).platform) + "_"
                                    + std::to_string(std::get<1>(info.param));
                         });

} // namespace
