/*
 * Gives live manager tests a recorder of callbacks, builders for the school server's JSON, and a
 * fixture that joins the managers of one session. A test adds its routes first, then logs in
 * through the room manager, connects the signal manager where needed and initializes the live
 * manager. Callbacks go into one list under a lock, and the test polls that list, so it does not
 * matter on which thread a callback arrives. The platform number and the common log are
 * process-wide, so set-up and tear-down both deal with them.
 */
#pragma once

// The live manager's tests: the real room, signal and live managers against
// the local school server and a broker, and a handler that records the live
// manager's events in the order they came.

#include "rymanager/RyLiveManagerImpl.h"
#include "rymanager/RyLivePlatform.h"
#include "rymanager/RyRoomManagerImpl.h"
#include "rymanager/RySignalManagerImpl.h"
#include "SdkLogFiles.h"
#include "SdkSessionSupport.h"

#include "rycommon/IRyCommonLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace livetest {

using sdktest::waitFor;

// Records each event as one text ("onError -1030101 x_500", "onInitialized",
// "onStreamStateChanged 0", ...), with the stream state of the last change.
class LiveEvents : public RYL::IRyLiveEventHandler, public RYL::IRyLiveMessageHandler
{
public:
    void onError(int code, std::string message) override { add("onError " + std::to_string(code) + " " + message); }
    void onInitialized() override
    {
        // The engine is stored before the event is added, so a test that has waited for
        // "onInitialized" can read engineAtInit at once. The pointer stays null for a recorder
        // used without the fixture, hence the check.
        if (manager)
            engineAtInit = manager->getLiveEngine();
        add("onInitialized");
    }
    void onStreamStateChanged(RYL::RyLiveStreamState state, int scope) override
    {
        {
            // The inner scope lets go of the lock before add(), which takes the same non-recursive
            // mutex and would otherwise deadlock. Storing the state first means that whoever sees
            // the event also finds this state or a later one.
            std::lock_guard<std::mutex> lock(m_lock);
            lastState = state;
        }
        add("onStreamStateChanged " + std::to_string(scope));
    }
    void onLiveUserStreamStateChanged(int enableVideo, int enableAudio, std::string userId) override
    {
        // Both flags come before the user: (1, 0, "u-2") is recorded as
        // "onLiveUserStreamStateChanged 1 0 u-2".
        add("onLiveUserStreamStateChanged " + std::to_string(enableVideo) + " " + std::to_string(enableAudio) + " "
            + userId);
    }
    void onSubGroupChanged() override { add("onSubGroupChanged"); }
    void onLiveTempGroupInitialized(int result) override
    {
        add("onLiveTempGroupInitialized " + std::to_string(result));
    }
    void onApplyMessage(std::string userId) override { add("onApplyMessage " + userId); }
    void onCancelApplyMessage(std::string userId) override { add("onCancelApplyMessage " + userId); }
    void onInviteMessage() override { add("onInviteMessage"); }
    void onStopMessage() override { add("onStopMessage"); }
    void onApplyAgreeMessage() override { add("onApplyAgreeMessage"); }

    // Returns a copy, so the caller can walk through it while callbacks go on adding events.
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    // Compares the whole text: "onError -1030101" does not match a recorded "onError -1030101
    // x_500".
    bool has(const std::string &event)
    {
        for (const auto &e : events())
            if (e == event)
                return true;
        return false;
    }
    // Succeeds at once if the event is already in the list. To wait for a second occurrence, call
    // clear() before the step that causes it.
    bool waitFor(const std::string &event, int timeoutMs = 10000)
    {
        return sdktest::waitFor([&] { return has(event); }, timeoutMs);
    }
    RYL::RyLiveStreamState state()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return lastState;
    }
    // Empties the event list alone; lastState and engineAtInit keep their values from before.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }

    // Not owned and not atomic: it has to be set before callbacks can start, as the fixture does
    // at the end of SetUp().
    RYL::IRyLiveManager *manager = nullptr;
    std::atomic<RYL::IRyLiveEngine *> engineAtInit{nullptr};

private:
    void add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    std::mutex m_lock;
    std::vector<std::string> m_events;
    RYL::RyLiveStreamState lastState;
};

// The json and query arguments are raw JSON and go in unquoted. The extra argument holds further
// members without a leading comma, such as "times":1. With both optional arguments empty,
// route("/a", "{}") gives {"method":"GET","path":"/a","json":{}}.
inline std::string route(const std::string &path, const std::string &json, const std::string &query = std::string(),
                         const std::string &extra = std::string())
{
    return "{\"method\":\"GET\",\"path\":\"" + path + "\",\"json\":" + json
           + (query.empty() ? std::string() : ",\"query\":" + query) + (extra.empty() ? std::string() : "," + extra)
           + "}";
}

// The message is not escaped, so a quote or backslash in it would make the reply invalid JSON.
inline std::string failure(const std::string &message)
{
    return "{\"success\":false,\"code\":500,\"message\":\"" + message + "\"}";
}

// A live-resources reply of the platform with the given "resources" array;
// without a platform the reply leaves the session's back end as it is.
inline std::string liveReply(const std::string &platform, const std::string &resources, int appId = 1)
{
    // The comma belongs to the "live" part, so that "data" stays valid JSON when the platform is
    // empty and the part is left out.
    const std::string live = platform.empty() ? std::string()
                                              : "\"live\":{\"appId\":" + std::to_string(appId) + ",\"platform\":\""
                                                    + platform + "\"},";
    return "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{" + live
           + "\"liveSolution\":{\"resources\":" + resources + "}}}";
}

// The signature follows from the user, so a test can tell whose resource was used: user "s-1" gets
// "sig-s-1". The app id is written as a string, the room id as a number.
inline std::string rtcResource(const std::string &appId, const std::string &userId, int roomId)
{
    return "{\"sdkAppId\":\"" + appId + "\",\"userId\":\"" + userId + "\",\"userSig\":\"sig-" + userId
           + "\",\"roomId\":" + std::to_string(roomId) + ",\"expire\":1765652400}";
}

// The managers of one session, logged in as "s-1" in room 880001.
class LiveManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown(), which must therefore cope
        // with managers that were never made.
        ASSERT_TRUE(harness.ok());
        logDir = harness.dir().path() + "/sdklog";
        ASSERT_TRUE(testsupport::startSdkLog(logDir));
        RYL::livePlatform = 1;
        biz = sdktest::bizFor(harness);
        // The signal manager is made before the room and live managers, because both are given a
        // raw pointer to it.
        signal = std::make_unique<RYL::RySignalManagerImpl>();
        signal->setBizService(biz.get());
        room = std::make_unique<RYL::RyRoomManagerImpl>();
        room->setBizService(biz.get());
        room->setSignalManager(signal.get());
        room->registerRoomEventHandler(&roomEvents);
        live = std::make_unique<RYL::RyLiveManagerImpl>();
        live->setBizService(biz.get());
        live->setSignalManager(signal.get());
        live->registerLiveEventHandler(&events);
        live->registerMessageHandler(&events);
        events.manager = live.get();
    }

    void TearDown() override
    {
        // Takes the managers down in the reverse order of their making: live and room hold raw
        // pointers to signal and biz, so they go first, and biz goes last. The log is released at
        // the end, after the managers can no longer write to it.
        live.reset();
        room.reset();
        if (signal)
            signal->release();
        signal.reset();
        biz.reset();
        RYL::livePlatform = 1;
        getRyCommonLogInstance()->release();
    }

    // The room has the parent room 770001 (both publish audio and video).
    void withParentRoom()
    {
        ASSERT_TRUE(harness.sim().addRoute(
            route("/room/getRoomInfo",
                  "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"room\":{\"id\":880001,\"status\":1,"
                  "\"enableAudio\":1,\"enableVideo\":1,\"parentRoomId\":770001},"
                  "\"parentRoom\":{\"id\":770001,\"status\":1,\"enableAudio\":1,\"enableVideo\":1}}}")));
    }

    // The member is in group g-1, sub group sg-1.
    void withSubGroup()
    {
        ASSERT_TRUE(harness.sim().addRoute(route(
            "/group/getGroupInfo",
            "{\"success\":true,\"code\":200,\"message\":\"\",\"data\":{\"group\":{\"groupId\":\"g-1\",\"roomId\":880001,"
            "\"enableAudio\":1,\"enableVideo\":1},\"subGroup\":{\"groupId\":\"sg-1\",\"enableAudio\":1,"
            "\"enableVideo\":1}}}")));
        // login() passes these ids on, so withSubGroup() has to be called before it.
        groupId = "g-1";
        subGroupId = "sg-1";
    }

    void login()
    {
        room->login(sdktest::studentLogin(groupId, subGroupId));
        // The count is not put back, so a second login in the same test would find it at 1 already
        // and not wait. A failed assertion leaves this helper only; the test goes on unless it
        // checks for fatal failures.
        ASSERT_TRUE(waitFor([&] { return roomEvents.initialized == 1; }));
    }

    // The wrapper turns a fatal failure inside the called helper into one of this method too.
    void connectSignal() { ASSERT_NO_FATAL_FAILURE(sdktest::connectSignal(*signal)); }

    void initializeAndWait()
    {
        // An "onInitialized" left from an earlier round would end the wait at once, so clear the
        // events before calling this again.
        live->initialize();
        ASSERT_TRUE(events.waitFor("onInitialized"));
    }

    Json::Value requests(const std::string &path) { return biztest::requests(harness.sim(), path); }
    std::vector<std::string> logLines(const std::vector<std::string> &parts)
    {
        return testsupport::sdkLogLines(logDir, parts);
    }
    // Searches the log anew on every poll, and ends as soon as one line is found.
    bool waitForLog(const std::vector<std::string> &parts, int timeoutMs = 10000)
    {
        return waitFor([&] { return !logLines(parts).empty(); }, timeoutMs);
    }

    struct RoomEvents : RYL::IRyRoomEventHandler
    {
        void onInitialized() override { ++initialized; }
        // Atomic because the test thread polls it while the callback may count on another thread.
        std::atomic<int> initialized{0};
    };

    testsupport::SdkHarness &harness = testsupport::SdkHarness::shared();
    // Outlive the managers: a reply or dispatch may still be under way when
    // the test body ends.
    LiveEvents events;
    RoomEvents roomEvents;
    std::string logDir;
    std::string groupId;
    std::string subGroupId;
    // Members are destroyed in reverse order of declaration, so the managers must stay below the
    // handlers they call.
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    std::unique_ptr<RYL::RySignalManagerImpl> signal;
    std::unique_ptr<RYL::RyRoomManagerImpl> room;
    std::unique_ptr<RYL::RyLiveManagerImpl> live;
};

} // namespace livetest
