// MQTT publish-to-receive over one local mosquitto broker: through the SDK's
// transceiver against a plain client of the Paho asynchronous C library (the
// library the transceiver itself runs on). Both publish at QoS 0 to a topic
// they are subscribed to at QoS 1, with the same classroom-sized payload.
//
//   BM_*RoundTrip: one message in flight; messages per second and the p50 /
//                  p99 time of one message in microseconds.
//   BM_*Burst:     200 messages published back to back, then all received;
//                  messages per second.
// Every benchmark also reports cpu_us: the processor time of the whole
// benchmark process (all threads: the caller's, the library's) per message.
// The transceiver's publish returns once the library has sent the message;
// sent:1 has the plain client wait for that the same way, sent:0 only queues
// the message and waits for nothing but its arrival. BM_PahoCppRoundTrip is
// the same loop on the Paho C++ wrapper alone (the layer the transceiver is
// built on, waiting for each publication's token as the transceiver does).
//
//   ./bench-bin/bench_rysignal_roundtrip
#include "rysignal/RySignalTransceiverMqttImpl.h"

#include "ArrivalWatch.h"
#include "EventRecorder.h"
#include "PahoCClient.h"
#include "PahoCppClient.h"

#include "MosquittoBroker.h"

#include "ProcessCpu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBurst = 200;
constexpr int kKeepAliveSeconds = 20;
const char *const kBody = "|{\"code\":2010405,\"data\":{\"role\":\"2\",\"roomId\":\"1001\",\"userId\":\"u-1\"}}";

testsupport::MosquittoBroker &broker()
{
    static testsupport::MosquittoBroker instance;
    return instance;
}

// A connected transceiver subscribed to `topic`; null when that failed.
std::unique_ptr<RYL::RySignalTransceiverMqttImpl> connectedTransceiver(const std::string &topic, ArrivalWatch &watch,
                                                                       rysignaltest::EventRecorder &events)
{
    auto transceiver = std::make_unique<RYL::RySignalTransceiverMqttImpl>();
    RyTransceiverConfig config;
    config.userName = broker().user();
    config.password = broker().password();
    config.clientId = "kwo-bench-" + topic;
    config.serverUri = broker().address();
    config.keepAliveInterval = kKeepAliveSeconds;
    transceiver->init(config);
    transceiver->registerEventHandler(&events);
    transceiver->subscribe(topic.c_str(), &watch);
    transceiver->connect();
    if (!events.waitFor(rysignaltest::EventRecorder::Event::State, RYL::RY_SIGNAL_STATE_CONNECTED))
        return nullptr;
    // The subscription is sent right after the connection is reported:
    // probe until a message comes back.
    for (int i = 0; i < 50; ++i) {
        const std::string probe = "probe-" + std::to_string(i);
        transceiver->publish(topic.c_str(), probe.c_str());
        if (watch.waitFor(probe, 200))
            return transceiver;
    }
    return nullptr;
}

// A connected plain client subscribed to `topic`; null when that failed.
std::unique_ptr<PahoCClient> connectedPahoC(const std::string &topic, ArrivalWatch &watch)
{
    auto client = std::make_unique<PahoCClient>(broker().address(), "kwo-bench-c-" + topic,
                                                [&watch](const std::string &payload) { watch.arrived(payload); });
    if (!client->connect(broker().user(), broker().password(), kKeepAliveSeconds) || !client->subscribe(topic))
        return nullptr;
    return client;
}

using benchsupport::processCpuMicros;

void reportCpu(benchmark::State &state, double cpuStart, double messages)
{
    if (messages > 0)
        state.counters["cpu_us"] = (processCpuMicros() - cpuStart) / messages;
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

// Times publish(payload) until the watch saw it, once per iteration.
template <typename Publish>
void measureRoundTrips(benchmark::State &state, ArrivalWatch &watch, Publish publish)
{
    std::vector<double> micros;
    long seq = 0;
    const double cpuStart = processCpuMicros();
    for (auto _ : state) {
        const std::string payload = "m-" + std::to_string(++seq) + kBody;
        const auto start = Clock::now();
        publish(payload);
        if (!watch.waitFor(payload)) {
            state.SkipWithError("message lost");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportCpu(state, cpuStart, static_cast<double>(micros.size()));
    reportLatency(state, micros);
}

// Publishes kBurst messages per iteration and waits until all arrived.
template <typename Publish>
void measureBursts(benchmark::State &state, ArrivalWatch &watch, Publish publish)
{
    long seq = 0;
    long expected = watch.count();
    const double cpuStart = processCpuMicros();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            publish("b-" + std::to_string(++seq) + kBody);
        expected += kBurst;
        if (!watch.waitForCount(expected, 10000)) {
            state.SkipWithError("messages lost");
            break;
        }
    }
    reportCpu(state, cpuStart, static_cast<double>(state.iterations()) * kBurst);
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBurst,
                                                      benchmark::Counter::kIsRate);
}

void BM_TransceiverRoundTrip(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    rysignaltest::EventRecorder events;
    const std::string topic = "bench/transceiver-round";
    auto transceiver = connectedTransceiver(topic, watch, events);
    if (!transceiver) {
        state.SkipWithError("transceiver did not connect");
        return;
    }
    measureRoundTrips(state, watch,
                      [&](const std::string &payload) { transceiver->publish(topic.c_str(), payload.c_str()); });
    transceiver->release();
}
BENCHMARK(BM_TransceiverRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PahoCRoundTrip(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    const std::string topic = "bench/c-round-" + std::to_string(state.range(0));
    auto client = connectedPahoC(topic, watch);
    if (!client) {
        state.SkipWithError("Paho C client did not connect");
        return;
    }
    const bool waitSent = state.range(0) == 1;
    measureRoundTrips(state, watch, [&](const std::string &payload) { client->publish(topic, payload, waitSent); });
}
BENCHMARK(BM_PahoCRoundTrip)->ArgName("sent")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PahoCppRoundTrip(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    const std::string topic = "bench/cpp-round";
    PahoCppClient client(broker().address(), "kwo-bench-cpp-round",
                         [&watch](const std::string &payload) { watch.arrived(payload); });
    if (!client.connect(broker().user(), broker().password(), kKeepAliveSeconds) || !client.subscribe(topic)) {
        state.SkipWithError("Paho C++ client did not connect");
        return;
    }
    measureRoundTrips(state, watch, [&](const std::string &payload) { client.publish(topic, payload); });
}
BENCHMARK(BM_PahoCppRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TransceiverBurst(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    rysignaltest::EventRecorder events;
    const std::string topic = "bench/transceiver-burst";
    auto transceiver = connectedTransceiver(topic, watch, events);
    if (!transceiver) {
        state.SkipWithError("transceiver did not connect");
        return;
    }
    measureBursts(state, watch,
                  [&](const std::string &payload) { transceiver->publish(topic.c_str(), payload.c_str()); });
    transceiver->release();
}
BENCHMARK(BM_TransceiverBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PahoCBurst(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    const std::string topic = "bench/c-burst-" + std::to_string(state.range(0));
    auto client = connectedPahoC(topic, watch);
    if (!client) {
        state.SkipWithError("Paho C client did not connect");
        return;
    }
    const bool waitSent = state.range(0) == 1;
    measureBursts(state, watch, [&](const std::string &payload) { client->publish(topic, payload, waitSent); });
}
BENCHMARK(BM_PahoCBurst)->ArgName("sent")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PahoCppBurst(benchmark::State &state)
{
    if (!broker().ok()) {
        state.SkipWithError("mosquitto did not start");
        return;
    }
    ArrivalWatch watch;
    const std::string topic = "bench/cpp-burst";
    PahoCppClient client(broker().address(), "kwo-bench-cpp-burst",
                         [&watch](const std::string &payload) { watch.arrived(payload); });
    if (!client.connect(broker().user(), broker().password(), kKeepAliveSeconds) || !client.subscribe(topic)) {
        state.SkipWithError("Paho C++ client did not connect");
        return;
    }
    measureBursts(state, watch, [&](const std::string &payload) { client.publish(topic, payload); });
}
BENCHMARK(BM_PahoCppBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
