// Faults made on purpose inside a message handler, for the ThreadSanitizer
// build: the handler runs on the MQTT library's own thread (the library calls
// the transceiver, which calls the handler), and the sanitizer must report
// what it does there as it would anywhere else. Started as
// `probe <server uri> <user> <password> <log folder> <race|lock-order>`;
// prints "subscribed", then "read=<value>" (race) or "locked" (lock-order),
// and "done" (unless the sanitizer ended it first).
//
// race: the handler writes a plain variable and the main thread reads it
// without a lock. The main thread learns that the handler ran through a
// relaxed atomic only, which orders nothing, and calls nothing between that
// and its read, so no lock of the library or of the transceiver can order the
// two either: the sanitizer must report the pair.
//
// lock-order: the handler takes two mutexes of ours, the first and then the
// second, and the main thread, once the handler has given both back, takes
// them the other way round. The two never wait for each other (the orders
// are taken one after the other), but the orders form a cycle, which the
// sanitizer's lock-order checks must report as a potential deadlock.
//
// The message that sets the handler off is published from a thread of its
// own, which the main thread does not join before its read or its locks: a
// publish waits for the library to confirm the delivery, which may come after
// the message came back and so would order the handler's work before
// whatever the publishing thread does next.
#include "rycommon/IRyCommonLog.h"
#include "rysignal/private/RySignal.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char *kTopic = "kwo/probe/handler";
const char *kTrigger = "trigger";

enum class Mode { Race, LockOrder };

std::atomic<bool> g_subscribed{false};
std::atomic<bool> g_triggered{false};
// Written by the handler, read by the main thread, with nothing between.
std::size_t g_racedPayloadBytes = 0;
// Two locks of ours, taken in both orders.
std::mutex g_first;
std::mutex g_second;

__attribute__((noinline)) void takeFirstThenSecond()
{
    std::lock_guard<std::mutex> first(g_first);
    std::lock_guard<std::mutex> second(g_second);
}

__attribute__((noinline)) void takeSecondThenFirst()
{
    std::lock_guard<std::mutex> second(g_second);
    std::lock_guard<std::mutex> first(g_first);
}

class ProbeHandler : public RYL::IRySignalTransceiverMessageHandler
{
public:
    explicit ProbeHandler(Mode mode)
        : m_mode(mode)
    {
    }

    void onMessage(const char *, const char *payload) override
    {
        if (std::strcmp(payload, kTrigger) != 0) {
            g_subscribed.store(true, std::memory_order_relaxed);
            return;
        }
        if (m_mode == Mode::Race)
            g_racedPayloadBytes = std::strlen(payload);
        else
            takeFirstThenSecond();
        g_triggered.store(true, std::memory_order_relaxed);
    }

private:
    const Mode m_mode;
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
    if (argc != 6)
        return 2;
    Mode mode;
    if (std::strcmp(argv[5], "race") == 0)
        mode = Mode::Race;
    else if (std::strcmp(argv[5], "lock-order") == 0)
        mode = Mode::LockOrder;
    else
        return 2;
    RYL::IRyCommonLog *log = getRyCommonLogInstance();
    log->setLogPath((std::string(argv[4]) + "/").c_str());
    log->init();

    RyTransceiverConfig config;
    config.appId = "1001";
    config.serverUri = argv[1];
    config.userName = argv[2];
    config.password = argv[3];
    config.clientId = "kwo-handler-probe";
    config.reservedNumber1 = 20;
    config.keepAliveInterval = 20;

    ProbeHandler handler(mode);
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
    std::thread publisher([transceiver] { transceiver->publish(kTopic, kTrigger); });
    if (!waitRelaxed(g_triggered, 20000)) {
        std::cout << "no trigger message" << std::endl;
        publisher.join();
        return 1;
    }
    if (mode == Mode::Race) {
        const std::size_t read = g_racedPayloadBytes;
        std::cout << "read=" << read << std::endl;
    } else {
        takeSecondThenFirst();
        std::cout << "locked" << std::endl;
    }
    publisher.join();
    transceiver->release();
    log->release();
    std::cout << "done" << std::endl;
    return 0;
}
