// A burst of 1,000 teacher messages arriving in one turn of the GUI thread's
// event loop, in the live room (the bridge's signal -> the lesson
// controller's pacer -> the classroom window) and in the replay (the
// player's recorded messages -> the replay window's pacer -> the window),
// against the same burst handed to the same window one message per turn.
// Counters: the longest the GUI thread stayed away from its event loop
// (a zero-interval heartbeat timer measures the gaps between turns) and the
// time from the burst's arrival until its last message was handled.
#include "RecordingHttpOperator.h"
#include "common/ClassroomCode.h"
#include "lesson/ClassroomMessage.h"
#include "lesson/LivingRoomController.h"
#include "livingroom/LivingRoom.h"
#include "replayroom/ReplayRoom.h"

#include <calyx/CSDKManager.h>
#include <calyx/CalyxRecords.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace {

constexpr int kBurst = 1000;
// A vote's start: both rooms put its card over the video, in place of the
// card of the vote before, without a request of their own.
constexpr int kCode = static_cast<int>(ClassroomCode::VoteStart);

QString messageText(int i)
{
    const QJsonObject vote{{"interactLogId", QString::number(9000 + i)},
                           {"templateCode", "VOTE_TEMPLATE_3"},
                           {"questionId", "q-1"},
                           {"interactType", 1}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"code", kCode}, {"data", vote}}).toJson(QJsonDocument::Compact));
}

QString recordedText(int i)
{
    const QJsonObject outer{{"body", messageText(i)}};
    return QStringLiteral("880001|") + QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Compact));
}

// Hands each message on in a turn of its own: a zero-interval timer takes
// one message per firing.
class OnePerTurn
{
public:
    explicit OnePerTurn(std::function<void(int, const QString &)> handler)
        : m_handler(std::move(handler))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_queue.empty()) {
                m_timer.stop();
                return;
            }
            const QString text = m_queue.front();
            m_queue.pop_front();
            m_handler(kCode, text);
        });
    }
    void post(const QString &text)
    {
        m_queue.push_back(text);
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    std::function<void(int, const QString &)> m_handler;
    std::deque<QString> m_queue;
    QTimer m_timer;
};

struct Figures
{
    double longestBlockMs = 0;
    double lastHandledMs = 0;
};

// Runs the burst: post(i) hands message i over, all in one turn; handled()
// says how many the window has handled.
Figures runBurst(const std::function<void(int)> &post, const std::function<int()> &handled)
{
    // The window is shown and painted before the burst comes.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastBeat);
        lastBeat = now;
    });
    const int before = handled();
    clock.start();
    heartbeat.start();
    for (int i = 0; i < kBurst; ++i)
        post(i);
    qint64 done = -1;
    while (done < 0 && clock.elapsed() < 120000) {
        QApplication::processEvents();
        if (handled() - before >= kBurst)
            done = clock.nsecsElapsed();
    }
    // The turn in which the last message was handled ends.
    QApplication::processEvents();
    heartbeat.stop();
    return Figures{double(longest) / 1e6, double(done) / 1e6};
}

// Runs the burst once per iteration and reports the figures' means.
void measure(benchmark::State &state, const std::function<void(int)> &post, const std::function<int()> &handled)
{
    Figures sum;
    int runs = 0;
    for (auto _ : state) {
        const Figures f = runBurst(post, handled);
        sum.longestBlockMs += f.longestBlockMs;
        sum.lastHandledMs += f.lastHandledMs;
        ++runs;
    }
    state.counters["longest_block_ms"] = sum.longestBlockMs / runs;
    state.counters["last_handled_ms"] = sum.lastHandledMs / runs;
}

// The messages the window handled, counted at its log line.
int g_handled = 0;
QtMessageHandler g_previous = nullptr;

void countingHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("Receive Signal Message")) || text.contains(QLatin1String("slotOnSignalMsg")))
        ++g_handled;
}

struct LiveRoom
{
    LiveRoom()
    {
        qApp->setProperty("roomType", 1);
        controller = std::make_unique<LivingRoomController>();
        controller->setHttpOperator(&op);
        controller->requestLivingParams(QJsonObject{});
        window = std::make_unique<LivingRoom>(nullptr);
        window->setController(controller.get());
        window->resize(1200, 700);
        window->show();
    }
    RecordingHttpOperator op;
    std::unique_ptr<LivingRoomController> controller;
    std::unique_ptr<LivingRoom> window;
};

void BM_LiveBurstPaced(benchmark::State &state)
{
    LiveRoom room;
    int handled = 0;
    QObject::connect(room.controller.get(), &LivingRoomController::signalOnSignalMsg, [&] { ++handled; });
    CSDKManager *bridge = CSDKManager::GetSDKManagerInst();
    measure(
        state,
        [&](int i) {
            CSignalMessageInfo info;
            info.type = kCode;
            info.body = messageText(i);
            emit bridge->sigSignalMessageEx(QVariant::fromValue(info));
        },
        [&] { return handled; });
}

void BM_LiveBurstOnePerTurn(benchmark::State &state)
{
    LiveRoom room;
    // The window alone, fed one message per turn.
    QObject::disconnect(room.controller.get(), &LivingRoomController::signalOnSignalMsg, room.window.get(), nullptr);
    int handled = 0;
    OnePerTurn feed([&](int type, const QString &text) {
        room.window->slotOnSignalMsg(type, text);
        ++handled;
    });
    measure(
        state, [&](int i) { feed.post(messageText(i)); }, [&] { return handled; });
}

void BM_ReplayBurstPaced(benchmark::State &state)
{
    ReplayRoom window(nullptr);
    window.resize(1200, 700);
    window.show();
    measure(
        state, [&](int i) { window.onPlaybackMsg(kCode, recordedText(i)); }, [] { return g_handled; });
}

void BM_ReplayBurstOnePerTurn(benchmark::State &state)
{
    ReplayRoom window(nullptr);
    window.resize(1200, 700);
    window.show();
    OnePerTurn feed([&](int type, const QString &point) {
        QString text;
        if (ClassroomMessage::unwrapRecorded(point, &text))
            window.slotOnSignalMsg(type, text);
    });
    measure(
        state, [&](int i) { feed.post(recordedText(i)); }, [] { return g_handled; });
}

BENCHMARK(BM_LiveBurstPaced)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveBurstOnePerTurn)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayBurstPaced)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayBurstOnePerTurn)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows log every message they handle; the log is counted here
    // instead of written.
    g_previous = qInstallMessageHandler(countingHandler);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qInstallMessageHandler(g_previous);
    return 0;
}
