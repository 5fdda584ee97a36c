// Publish-to-receive over one mosquitto broker: through the transceiver
// (publish and receive), from mosquitto_pub into the transceiver, and with
// mosquitto_pub / mosquitto_sub alone. Each benchmark reports messages per
// second and the p50 / p99 latency of one message in microseconds.
//
//   ./bench-bin/bench_rysignal_roundtrip
#include "RySignalTransceiverMqttImpl.h"

#include "EventRecorder.h"
#include "MosquittoClients.h"

#include "ChildProcess.h"
#include "MosquittoBroker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Remembers the last payload that arrived and wakes a waiter.
class LastMessage : public RYL::IRySignalTransceiverMessageHandler
{
public:
    void onMessage(const char *, const char *payload) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = payload ? payload : "";
        }
        m_changed.notify_all();
    }

    bool waitFor(const std::string &payload, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&]() { return m_last == payload; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_last;
};

testsupport::MosquittoBroker &broker()
{
    static testsupport::MosquittoBroker instance;
    return instance;
}

// A connected transceiver subscribed to `topic`; null when that failed.
std::unique_ptr<RYL::RySignalTransceiverMqttImpl> connectedTransceiver(const std::string &topic,
                                                                       LastMessage &handler,
                                                                       rysignaltest::EventRecorder &events)
{
    auto transceiver = std::make_unique<RYL::RySignalTransceiverMqttImpl>();
    RyTransceiverConfig config;
    config.userName = broker().user();
    config.password = broker().password();
    config.clientId = "kwo-bench-" + topic;
    config.serverUri = broker().address();
    config.keepAliveInterval = 20;
    transceiver->init(config);
    transceiver->registerEventHandler(&events);
    transceiver->subscribe(topic.c_str(), &handler);
    transceiver->connect();
    if (!events.waitFor(rysignaltest::EventRecorder::Event::State, RYL::RY_SIGNAL_STATE_CONNECTED))
        return nullptr;
    for (int i = 0; i < 50; ++i) {
        const std::string probe = "probe-" + std::to_string(i);
        transceiver->publish(topic.c_str(), probe.c_str());
        if (handler.waitFor(probe, 200))
            return transceiver;
    }
    return nullptr;
}

void reportLatency(benchmark::State &state, std::vector<double> &micros)
{
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(micros.size()), benchmark::Counter::kIsRate);
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Times publish(payload) until arrived(payload) for every iteration, then
// reports the rate and the latency percentiles.
template <typename Publish, typename Arrived>
void measureRoundTrips(benchmark::State &state, const std::string &suffix, Publish publish, Arrived arrived)
{
    std::vector<double> micros;
    long seq = 0;
    for (auto _ : state) {
        const std::string payload = "m-" + std::to_string(++seq) + suffix;
        const auto start = Clock::now();
        publish(payload);
        if (!arrived(payload)) {
            state.SkipWithError("message lost");
            break;
        }
        micros.push_back(microsSince(start));
    }
    reportLatency(state, micros);
}

// Waits for the payload among mosquitto_sub's lines.
bool subscriberSees(rysignaltest::MosquittoSubscriber &sub, const std::string &payload)
{
    std::string line;
    do {
        line = sub.nextLine(5000);
    } while (!line.empty() && line != payload);
    return !line.empty();
}

// Transceiver publish -> broker -> transceiver message handler.
void BM_TransceiverPublishToReceive(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    LastMessage handler;
    rysignaltest::EventRecorder events;
    auto transceiver = connectedTransceiver("bench/transceiver", handler, events);
    if (!transceiver) {
        state.SkipWithError("transceiver did not connect");
        return;
    }
    const std::string body = "|{\"code\":2010405,\"data\":{\"role\":\"2\",\"roomId\":\"1001\",\"userId\":\"u-1\"}}";
    measureRoundTrips(
        state, body, [&](const std::string &payload) { transceiver->publish("bench/transceiver", payload.c_str()); },
        [&](const std::string &payload) { return handler.waitFor(payload); });
    transceiver->release();
}
BENCHMARK(BM_TransceiverPublishToReceive)->Unit(benchmark::kMicrosecond)->UseRealTime();

// mosquitto_pub (one process per message) -> broker -> transceiver.
void BM_MosquittoPubToTransceiver(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    LastMessage handler;
    rysignaltest::EventRecorder events;
    auto transceiver = connectedTransceiver("bench/pub-to-transceiver", handler, events);
    if (!transceiver) {
        state.SkipWithError("transceiver did not connect");
        return;
    }
    measureRoundTrips(
        state, "", [&](const std::string &payload) { rysignaltest::mosquittoPublish(broker(), "bench/pub-to-transceiver", payload); },
        [&](const std::string &payload) { return handler.waitFor(payload); });
    transceiver->release();
}
BENCHMARK(BM_MosquittoPubToTransceiver)->Unit(benchmark::kMicrosecond)->UseRealTime();

// mosquitto_pub (one process per message) -> broker -> mosquitto_sub.
void BM_MosquittoPubToMosquittoSub(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    rysignaltest::MosquittoSubscriber sub(broker(), "bench/tools");
    if (!sub.waitReady()) {
        state.SkipWithError("mosquitto_sub did not subscribe");
        return;
    }
    measureRoundTrips(
        state, "", [&](const std::string &payload) { rysignaltest::mosquittoPublish(broker(), "bench/tools", payload); },
        [&](const std::string &payload) { return subscriberSees(sub, payload); });
}
BENCHMARK(BM_MosquittoPubToMosquittoSub)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Transceiver publish -> broker -> mosquitto_sub.
void BM_TransceiverPublishToMosquittoSub(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    LastMessage handler;
    rysignaltest::EventRecorder events;
    auto transceiver = connectedTransceiver("bench/unused", handler, events);
    rysignaltest::MosquittoSubscriber sub(broker(), "bench/to-sub");
    if (!transceiver || !sub.waitReady()) {
        state.SkipWithError("set-up failed");
        return;
    }
    measureRoundTrips(
        state, "", [&](const std::string &payload) { transceiver->publish("bench/to-sub", payload.c_str()); },
        [&](const std::string &payload) { return subscriberSees(sub, payload); });
    transceiver->release();
}
BENCHMARK(BM_TransceiverPublishToMosquittoSub)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
