// How the HRTC library is found and its engine made, one program per case:
// HRTC_LIBRARY_CASE 0 without the library in the program folder, 1 with a
// library offering only "create", 2 with the full library.

#include "HrtcTestSupport.h"

#include "rylivertc/RyLiveSdkHolderHRTC.h"

#include "rtcsim/RtcSimControl.h"

#include <future>
#include <thread>

namespace hrtctest {
namespace {

using LoadingTest = HrtcEngineTest;

#if HRTC_LIBRARY_CASE == 0

TEST_F(LoadingTest, WithoutTheLibraryEveryCallThatNeedsItFailsAndLogs)
{
    // Nothing is cached from a failed load: this call, setWaterMark, setAudioFrameCallback and
    // join each try again, which makes the four GlobalInit failures counted below.
    EXPECT_EQ(initEngine(), -1);
    RYL::RyLiveWaterMark mark;
    mark.imagePath = "/nonexistent.png";
    engine->setWaterMark(mark);
    EXPECT_EQ(engine->setAudioFrameCallback(nullptr), -1);
    engine->join(joinContext());
    getRyCommonLogInstance()->release();
    const auto failures = lines({"[EV=GlobalInit]", "[errCode=-10100]", "[errMsg=rtc_sdk.dll load fail]"});
    EXPECT_EQ(failures.size(), 4u);
    EXPECT_EQ(lines({"[EV=error]", "[channelId=main]", "[errCode=-10100]", "[errMsg=hwEngine init false]"}).size(), 1u);
    EXPECT_TRUE(lines({"[EV=joinFail]", "[errCode=-10203]"}).size() == 2u);
    EXPECT_EQ(RYL::RyLiveSdkHolderHRTC::getInstance().engine(), nullptr);
}

#elif HRTC_LIBRARY_CASE == 1

TEST_F(LoadingTest, CreateOnlySetsTheLogAndInitialisesTwice)
{
    ASSERT_EQ(initEngine(), 0);
    const auto journal = rtcsim::control::journal();
    std::vector<std::string> made;
    // Keeps just the log setup and the initialisations, in journal order, so the checks below fix
    // their sequence: the log first, then an initialise with empty strings and no handler, then
    // the one with the real domain, app id and handler.
    for (const auto &line : journal)
        if (line.find("setLogConfig") != std::string::npos || line.find("initialize") != std::string::npos)
            made.push_back(line);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], "hrtc setLogConfig 1 3 log/rtc_log/");
    EXPECT_EQ(made[1], "hrtc initialize \"\" \"\" null");
    EXPECT_EQ(made[2], "hrtc initialize \"hrtc.example\" \"1400\" handler");
    getRyCommonLogInstance()->release();
    EXPECT_EQ(lines({"[EV=createHRtcEngine]"}).size(), 1u);
}

#else

TEST_F(LoadingTest, TwoThreadsShareOneEngineMadeByGetRtcEngine)
{
    auto &holder = RYL::RyLiveSdkHolderHRTC::getInstance();
    std::promise<void> go;
    // A shared future lets both threads wait on the same signal, so their first requests for the
    // engine come as close together as possible.
    auto start = go.get_future().share();
    auto get = [&] {
        start.wait();
        return holder.getVendorEngine();
    };
    auto a = std::async(std::launch::async, get);
    auto b = std::async(std::launch::async, get);
    go.set_value();
    auto *first = a.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, b.get());
    getRyCommonLogInstance()->release();
    // The engine was obtained without the create path that the create-only library goes through,
    // and fetching it does not initialise it: that is left to the engine's own init.
    EXPECT_TRUE(lines({"[EV=createHRtcEngine]"}).empty());
    EXPECT_TRUE(calls("initialize").empty());
}

#endif

} // namespace
} // namespace hrtctest
