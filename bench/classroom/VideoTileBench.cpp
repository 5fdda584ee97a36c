// The video tile at 1920 x 1080: taking a frame in (its planes are copied),
// and taking it in then painting it (three full plane uploads and one draw,
// waited for to the end). Needs a display with OpenGL; without one the paint
// benchmark says so and measures nothing.
#include "lesson/KWOOpenGLWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint kWidth = 1920;
constexpr uint kHeight = 1080;

// A tile whose paint can be run on demand.
class PaintedTile : public KWOOpenGLWidget
{
public:
    // Paints the current frame into the tile's surface and waits for the GL
    // work to end; false when the tile has no GL context.
    bool paintNow()
    {
        if (!context() || !isValid())
            return false;
        makeCurrent();
        paintGL();
        context()->functions()->glFinish();
        doneCurrent();
        return true;
    }
};

std::vector<uchar> gradientFrame(uint w, uint h)
{
    std::vector<uchar> frame(size_t(w) * h * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uchar(i * 7 % 251);
    return frame;
}

// Shown once, for every run of the paint benchmark; main deletes it.
std::unique_ptr<PaintedTile> g_tile;

PaintedTile *shownTile()
{
    if (!g_tile) {
        g_tile = std::make_unique<PaintedTile>();
        g_tile->resize(int(kWidth), int(kHeight));
        g_tile->show();
        QElapsedTimer timer;
        timer.start();
        while (!g_tile->isValid() && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return g_tile.get();
}

void BM_FrameIntake(benchmark::State &state)
{
    KWOOpenGLWidget tile;
    std::vector<uchar> frame = gradientFrame(kWidth, kHeight);
    for (auto _ : state) {
        tile.slotReceiveVideoData(frame.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(tile.hasFrame());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_FrameIntake)->Unit(benchmark::kMicrosecond);

void BM_FrameIntakeAndPaint(benchmark::State &state)
{
    PaintedTile *tile = shownTile();
    std::vector<uchar> frame = gradientFrame(kWidth, kHeight);
    if (!tile->isValid()) {
        state.SkipWithError("no OpenGL context on this display");
        return;
    }
    for (auto _ : state) {
        tile->slotReceiveVideoData(frame.data(), kWidth, kHeight);
        if (!tile->paintNow()) {
            state.SkipWithError("the GL context went away");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameIntakeAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_tile.reset();
    return 0;
}
