// Sixteen video tiles painting under an X server in memory with Mesa's
// software OpenGL: the classroom's tile (KWOOpenGLWidget) against a plain
// QOpenGLWidget that uploads the same I420 frames (PlainI420Widget). Each
// of the 16 tiles (320 x 180, a 4 x 4 grid in one window) is handed a
// 640 x 360 frame 15 times a second for 10 s; a frame counts as painted
// when the tile's paintGL drew it (a frame replaced before
// the tile's next paint is not). Figures: frames painted per second (all
// tiles), frames handed over per second, those not painted, and the process's processor time
// (every thread, Mesa's among them) per painted frame. In one run:
//   ./bench-bin/bench_gl_tiles
// It starts its own Xvfb; the window is shown on it.

#include "lesson/KWOOpenGLWidget.h"
#include "PlainI420Widget.h"

#include "ProcessCpu.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kTiles = 16;
constexpr int kColumns = 4;
constexpr uint kFrameWidth = 640;
constexpr uint kFrameHeight = 360;
constexpr int kFps = 15;
constexpr int kSeconds = 10;
constexpr int kFrameKinds = 4;

// Distinct frames, so that each hand-over changes the picture.
const std::vector<std::vector<uchar>> &frames()
{
    static const std::vector<std::vector<uchar>> made = [] {
        std::vector<std::vector<uchar>> all(kFrameKinds);
        for (int k = 0; k < kFrameKinds; ++k) {
            all[k].resize(size_t(kFrameWidth) * kFrameHeight * 3 / 2);
            for (size_t i = 0; i < all[k].size(); ++i)
                all[k][i] = uchar((i * 7 + size_t(k) * 61) % 251);
        }
        return all;
    }();
    return made;
}

// How each side takes a frame.
void handOver(KWOOpenGLWidget *tile, const std::vector<uchar> &frame)
{
    tile->slotReceiveVideoData(const_cast<uchar *>(frame.data()), kFrameWidth, kFrameHeight);
}

void handOver(PlainI420Widget *tile, const std::vector<uchar> &frame)
{
    tile->showFrame(frame.data(), int(kFrameWidth), int(kFrameHeight));
}

// A tile of either side, counting the frames handed to it and those its
// paint drew.
template <typename Base>
class Counted : public Base
{
public:
    int painted = 0;
    int handed = 0;

    void give(int kind)
    {
        handOver(this, frames()[size_t(kind)]);
        m_fresh = true;
        ++handed;
    }
    // Starts counting afresh: a frame handed before is not counted.
    void resetCounts()
    {
        painted = handed = 0;
        m_fresh = false;
    }

protected:
    void paintGL() override
    {
        Base::paintGL();
        painted += m_fresh ? 1 : 0;
        m_fresh = false;
    }

private:
    bool m_fresh = false;
};

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Tile>
void runTiles(benchmark::State &state)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<Tile *> tiles;
    for (int i = 0; i < kTiles; ++i) {
        auto *tile = new Tile;
        tile->setFixedSize(320, 180);
        grid->addWidget(tile, i / kColumns, i % kColumns);
        tiles.push_back(tile);
    }
    window.show();
    QElapsedTimer shown;
    shown.start();
    bool valid = false;
    while (!valid && shown.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        valid = true;
        for (Tile *tile : tiles)
            valid = valid && tile->isValid();
    }
    if (!valid) {
        state.SkipWithError("no OpenGL context on the display");
        return;
    }
    int step = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1000 / kFps);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        for (int i = 0; i < kTiles; ++i)
            tiles[size_t(i)]->give((i + step) % kFrameKinds);
        ++step;
    });
    // One unmeasured second: shaders built, textures allocated.
    ticks.start();
    waitMs(1000);

    int handed = 0;
    int painted = 0;
    double cpu = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (Tile *tile : tiles)
            tile->resetCounts();
        const double cpuBefore = benchsupport::processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        waitMs(kSeconds * 1000);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = benchsupport::processCpuSeconds() - cpuBefore;
        handed = painted = 0;
        for (Tile *tile : tiles) {
            handed += tile->handed;
            painted += tile->painted;
        }
    }
    ticks.stop();
    state.counters["painted_per_s"] = painted / seconds;
    state.counters["handed_per_s"] = handed / seconds;
    // Frames replaced before they were painted.
    state.counters["unpainted"] = handed - painted;
    state.counters["cpu_us_per_painted"] = painted > 0 ? cpu * 1e6 / painted : 0;
    state.counters["cpu_share"] = cpu / seconds;
}

void BM_KwoTiles(benchmark::State &state)
{
    runTiles<Counted<KWOOpenGLWidget>>(state);
}
BENCHMARK(BM_KwoTiles)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainOpenGLTiles(benchmark::State &state)
{
    runTiles<Counted<PlainI420Widget>>(state);
}
BENCHMARK(BM_PlainOpenGLTiles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Its own X server with software OpenGL, as the end-to-end tests use.
    testsupport::XvfbServer xvfb({"-screen", "0", "1920x1080x24"});
    if (!xvfb.ok()) {
        std::fprintf(stderr, "bench_gl_tiles: Xvfb did not start\n");
        return 1;
    }
    testsupport::ScopedDisplay display(xvfb.display());
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
