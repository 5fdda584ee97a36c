// A race made on purpose inside a message handler, for the ThreadSanitizer
// build: the handler runs on the MQTT library's own thread (the library calls
// the transceiver, which calls the handler), writes a plain variable there,
// and the main thread reads it without a lock. The main thread learns that
// the handler ran through a relaxed atomic only, which orders nothing, and
// calls nothing between that and its read, so no lock of the library or of
// the transceiver can order the two either: the sanitizer must report the
// pair. The message that makes the handler write is published from a thread
// of its own, which the main thread does not join before its read: a publish
// waits for the library to confirm the delivery, which may come after the
// message came back and so would order the handler's write before whatever
// the publishing thread does next. Started as
// `probe <server uri> <user> <password> <log folder>`; prints "subscribed",
// then "read=<value>" and "done" (unless the sanitizer ended it first).
#include "rycommon/IRyCommonLog.h"
#include "rysignal/private/RySignal.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char *kTopic = "kwo/probe/race";

std::atomic<bool> g_subscribed{false};
std::atomic<bool> g_raced{false};
// Written by the handler, read by the main thread, with nothing between.
std::size_t g_racedPayloadBytes = 0;

class RacyHandler : public RYL::IRySignalTransceiverMessageHandler
{
public:
    void onMessage(const char *, const char *payload) override
    {
        if (std::strcmp(payload, "race") != 0) {
            g_subscribed.store(true, std::memory_order_relaxed);
            return;
        }
        g_racedPayloadBytes = std::strlen(payload);
        g_raced.store(true, std::memory_order_relaxed);
    }
};

// Waits (at most timeoutMs) for a flag, reading it relaxed only.
bool waitRelaxed(const std::atomic<bool> &flag, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (flag.load(std::memory_order_relaxed))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return flag.load(std::memory_order_relaxed);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    RYL::IRyCommonLog *log = getRyCommonLogInstance();
    log->setLogPath((std::string(argv[4]) + "/").c_str());
    log->init();

    RyTransceiverConfig config;
    config.appId = "1001";
    config.serverUri = argv[1];
    config.userName = argv[2];
    config.password = argv[3];
    config.clientId = "kwo-race-probe";
    config.reservedNumber1 = 20;
    config.keepAliveInterval = 20;

    RacyHandler handler;
    RYL::IRySignalTransceiver *transceiver = getTransceiver(RYL::RY_SIGNAL_TRANSCEIVER_MQTT);
    transceiver->init(config);
    transceiver->subscribe(kTopic, &handler);
    transceiver->connect();
    // Messages of another payload until one comes back: the subscription holds.
    bool subscribed = false;
    for (int i = 0; i < 100 && !subscribed; ++i) {
        transceiver->publish(kTopic, ("probe-" + std::to_string(i)).c_str());
        subscribed = waitRelaxed(g_subscribed, 200);
    }
    if (!subscribed) {
        std::cout << "not subscribed" << std::endl;
        return 1;
    }
    std::cout << "subscribed" << std::endl;
    std::thread publisher([transceiver] { transceiver->publish(kTopic, "race"); });
    if (!waitRelaxed(g_raced, 20000)) {
        std::cout << "no race message" << std::endl;
        publisher.join();
        return 1;
    }
    const std::size_t read = g_racedPayloadBytes;
    std::cout << "read=" << read << std::endl;
    publisher.join();
    transceiver->release();
    log->release();
    std::cout << "done" << std::endl;
    return 0;
}
