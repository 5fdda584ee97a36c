/*
 * Gives the session-manager tests recording handlers, a service bound to the simulated school
 * server, and a student's login data or ready-made session values. The handlers are called by the
 * managers and store what they receive, while the test thread polls counters or copies with
 * waitFor. A test either runs a real login with studentLogin() and connectSignal(), or places a
 * StudentSession in the global session values and skips the login. Managers keep plain pointers to
 * handlers, so a handler has to outlive its registration.
 */
#pragma once

// Helpers shared by the session-manager tests: recording handlers and the
// session values of a logged-in student.

#include "BizTestSupport.h"
#include "rymanager/RyBizHttpServiceInterfaceImpl.h"
#include "rymanager/RySessionUserLock.h"
#include "rymanager/RySessionValues.h"
#include "rymanager/RySignalManagerImpl.h"

#include "SdkHarness.h"

#include "rymanager/IRySignalEventHandler.h"
#include "rymanager/IRySignalMessageHandler.h"
#include "rymanager/RyRoomLoginParam.h"
#include "rysignal/IRySignalTransceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdktest {

using biztest::waitFor;

// Records what a message handler is given.
class RecordingHandler : public RYL::IRySignalMessageHandler
{
public:
    // Stores a copy and lets go of the lock before running the action. The action may therefore
    // call messages() on this handler, which would deadlock on the non-recursive mutex otherwise.
    void onMessage(RySignalMessage *message) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_messages.push_back(*message);
        }
        if (m_onMessage)
            m_onMessage(message);
    }
    void onSendMessageFail(RySignalMessage *message) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_failed.push_back(*message);
    }
    // Each call adds one batch, so tests can check how messages were grouped as well as which ones
    // came.
    void onOfflineMessages(const std::vector<RySignalMessage> &messages) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_offline.push_back(messages);
    }

    std::vector<RySignalMessage> messages()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_messages;
    }
    std::vector<RySignalMessage> failed()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_failed;
    }
    std::vector<std::vector<RySignalMessage>> offline()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_offline;
    }
    size_t messageCount() { return messages().size(); }
    // Runs on every message, on the dispatch thread, after recording it.
    void setOnMessage(std::function<void(RySignalMessage *)> action) { m_onMessage = std::move(action); }

private:
    std::mutex m_lock;
    std::vector<RySignalMessage> m_messages;
    std::vector<RySignalMessage> m_failed;
    std::vector<std::vector<RySignalMessage>> m_offline;
    // Read without the lock, so it has to be set before the handler is registered.
    std::function<void(RySignalMessage *)> m_onMessage;
};

// Records the signal manager's events.
class SignalEvents : public RYL::IRySignalEventHandler
{
public:
    void onError(int32_t code, std::string message) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        errorCode = code;
        errorMessage = message;
        // Raised last, so a test that waits for the count finds the code and text already stored.
        ++errors;
    }
    void onInitialized() override { ++initialized; }
    void onKickedOut() override
    {
        ++kickedOut;
        // Optional hook, run after the kick has been counted. Set it before registering the
        // handler.
        if (onKick)
            onKick();
    }

    std::atomic<int> initialized{0};
    std::atomic<int> kickedOut{0};
    std::atomic<int> errors{0};
    std::atomic<int> errorCode{0};
    std::string errorMessage;
    std::function<void()> onKick;

private:
    std::mutex m_lock;
};

// A business API service aimed at the harness's school server.
inline std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> bizFor(testsupport::SdkHarness &harness)
{
    auto service = std::make_unique<RYL::RyBizHttpServiceInterfaceImpl>(biztest::settingsFor(harness.sim()));
    // The HTTP client is created here, so callers get a service that can send at once.
    service->initHttpClient();
    return service;
}

// Room login of the student "s-1" into room 880001.
inline RYL::RyRoomLoginParam studentLogin(const std::string &groupId = std::string(),
                                          const std::string &subGroupId = std::string())
{
    RYL::RyRoomLoginParam p;
    p.appId = 1001;
    p.requestId = "req-login";
    p.roomId = 880001;
    p.userId = "s-1";
    p.name = "Student";
    p.role = 2;
    // Left empty, the login chain makes no group request.
    p.groupId = groupId;
    p.subGroupId = subGroupId;
    p.sign = "signature";
    return p;
}

// Signalling set up and connected, so that room messages arrive.
inline void connectSignal(RYL::RySignalManagerImpl &signal)
{
    SignalEvents signalEvents;
    signal.registerSignalEventHandler(&signalEvents);
    signal.init();
    ASSERT_TRUE(waitFor([&] { return signalEvents.initialized == 1; }));
    // The handler is a local of this function, so the manager must forget it before the function
    // returns.
    signal.unregisterSignalEventHandler(&signalEvents);
    signal.getSignalTransceiver()->connect();
    ASSERT_TRUE(waitFor([&] { return signal.connectStateValue() == 2; }));
}

// Session values of a logged-in student, restored when the object goes.
class StudentSession
{
public:
    // Publishes pointers to this object's own members, so the object must stay where it is for as
    // long as the session uses them.
    explicit StudentSession(const testsupport::SdkHarness::Options &options)
    {
        user.roomId = options.roomId;
        user.userId = options.userId;
        user.userName = "Student";
        user.role = 2;
        user.groupId = "g-1";
        room.id = options.roomId;
        room.parentRoomId = 770001;
        RYL::sessionAppId = 1001;
        RYL::setSessionToken("room-token");
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionCurrentUser = &user;
        RYL::sessionRoom = &room;
    }
    ~StudentSession()
    {
        // The exclusive lock waits for readers still using the records, and the pointers are
        // cleared before the members are destroyed.
        std::unique_lock<std::shared_mutex> lock(RYL::sessionUserLock());
        RYL::sessionCurrentUser = nullptr;
        RYL::sessionRoom = nullptr;
    }

    RYL::RyRoomUser user;
    RYL::RyRoomRecord room;
};

} // namespace sdktest
