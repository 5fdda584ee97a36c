// The loading-progress latch: a handler hears of completion once per load,
// while the signal reports every value.
#include "BrowserEnvironment.h"
#include "kwocef/KWOCefView.h"
#include "RecordingHandler.h"

#include "QtTestHelpers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A view whose progress callback the test drives by hand.
class ProgressView : public KWOCefView
{
public:
    ProgressView()
        : KWOCefView(QStringLiteral("about:blank"), nullptr)
    {
    }
    using KWOCefView::onLoadingProgressChange;
};

struct LatchCase
{
    const char *name;
    bool withHandler;
    QVector<double> progress;
    QVector<double> handlerSees;
    // State of isProgressComplete() after the last value.
    bool completeAfter;
};

class ProgressLatchTest : public ::testing::TestWithParam<LatchCase>
{
};

} // namespace

TEST_P(ProgressLatchTest, HandlerAndSignalSeeTheirValues)
{
    const LatchCase &c = GetParam();
    ProgressView view;
    // Let the engine's own load of the blank page end first.
    QSignalSpy ended(&view, &KWOCefView::signalLoadingStateChanged);
    // A first argument of false means that loading has stopped. Without this wait the engine's own
    // progress reports could mix with the values driven by hand.
    testsupport::waitUntil([&] {
        for (const auto &args : ended) {
            if (!args.at(0).toBool())
                return true;
        }
        return false;
    });

    RecordingHandler handler;
    // Attached only now, so that nothing from the blank page's load is in the handler's record.
    if (c.withHandler)
        view.setHandler(&handler);
    EXPECT_FALSE(view.isProgressComplete());
    QSignalSpy signal(&view, &KWOCefView::signalLoadingProgressChange);
    for (double p : c.progress)
        view.onLoadingProgressChange(p);

    EXPECT_EQ(handler.progress_, c.handlerSees);
    // Must hold before the loop, which indexes the signal's records by the positions of the
    // progress values.
    ASSERT_EQ(signal.size(), c.progress.size());
    for (int i = 0; i < c.progress.size(); ++i)
        EXPECT_DOUBLE_EQ(signal.at(i).at(0).toDouble(), c.progress.at(i));
    EXPECT_EQ(view.isProgressComplete(), c.completeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLatchTest,
    ::testing::Values(
        LatchCase{"RepeatedCompletionPassesOnce", true, {0.3, 1.0, 1.0, 0.5, 1.0}, {0.3, 1.0, 0.5, 1.0}, true},
        LatchCase{"LowerValueClearsTheLatch", true, {1.0, 0.2}, {1.0, 0.2}, false},
        LatchCase{"AboveOneCountsAsComplete", true, {1.5, 1.0}, {1.5}, true},
        LatchCase{"NoHandlerNeverLatches", false, {0.3, 1.0, 1.0}, {}, false}),
    [](const ::testing::TestParamInfo<LatchCase> &info) { return std::string(info.param.name); });
