#pragma once

// The signal manager against the local school server and a mosquitto
// broker, with its biz service, its event handler and message handlers that
// outlive it.

#include "rymanager/RySignalManagerImpl.h"
#include "SdkSessionSupport.h"

#include "rysignal/IRySignalTransceiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace sdktest {

using testsupport::SdkHarness;

class SignalManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.ok());
        biz = bizFor(harness);
        manager = std::make_unique<RYL::RySignalManagerImpl>();
        manager->setBizService(biz.get());
        manager->setHeartBeatCheckPeriodMs(100);
        manager->registerSignalEventHandler(&events);
    }

    void TearDown() override
    {
        if (manager)
            manager->release();
        manager.reset();
        harness.stopListening();
    }

    // init, then the resources reply configures the transceiver.
    void initAndWait(bool check = false)
    {
        const int before = events.initialized;
        manager->init(check);
        ASSERT_TRUE(waitFor([&] { return events.initialized > before; }));
        ASSERT_NE(manager->getSignalTransceiver(), nullptr);
    }

    void connect()
    {
        RYL::IRySignalTransceiver *transceiver = manager->getSignalTransceiver();
        ASSERT_NE(transceiver, nullptr);
        transceiver->connect();
        ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 2; }));
    }

    // Published until it is heard: the subscription follows the connection,
    // and the repeats of the one code are dropped as the same message.
    bool publishUntilHeard(const std::string &topic, const std::string &payload, const std::function<bool()> &heard)
    {
        return harness.publishUntil(topic, payload, [&](int ms) { return waitFor(heard, ms); });
    }

    // A message handler that stays registered until TearDown has released
    // the manager: a dispatch may still be inside it when the test body ends.
    RecordingHandler &newHandler() { return handlers.emplace_back(); }
    // Connects with `offline` as the offline handler, then loses the broker
    // and gets it back: the reconnection asks for one held room message.
    void reconnectWithOfflineList(RecordingHandler &offline)
    {
        manager->registerOfflineMessageHandler(&offline);
        manager->registerMessageHandler(2010101, &newHandler());
        initAndWait();
        manager->getSignalTransceiver()->setAutoReconnect(true);
        connect();
        ASSERT_TRUE(harness.serveOfflineMessages(
            {SdkHarness::teacherText(2010101, "off-1", "held", "\"receiveTime\":1765566000100")}));
        harness.broker().stop();
        ASSERT_TRUE(waitFor([&] { return manager->connectStateValue() == 3; }));
        ASSERT_TRUE(harness.broker().restart());
    }

    SdkHarness &harness = SdkHarness::shared();
    StudentSession session{harness.options()};
    std::unique_ptr<RYL::RyBizHttpServiceInterfaceImpl> biz;
    SignalEvents events;
    std::list<RecordingHandler> handlers;
    std::unique_ptr<RYL::RySignalManagerImpl> manager;
};

} // namespace sdktest
