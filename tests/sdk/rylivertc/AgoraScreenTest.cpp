// The Agora engine's window list and capture settings.

#include "AgoraTestSupport.h"

using namespace agoratest;

namespace {

TEST_F(AgoraEngineTest, WindowListHoldsOnlyTheWindowsItFound)
{
    ASSERT_NO_FATAL_FAILURE(startDisplay());
    // Longer than the name field: 150 characters go in and the first 99 come back.
    const std::string longTitle(150, 'w');
    HWND board = windows->create("Board", 200, 100);
    HWND wide = windows->create(longTitle, 200, 100);
    // This window and the next two must be left out of the list: one is not shown, one has no
    // title and one lies inside another window.
    windows->create("Hidden", 200, 100, false);
    windows->create("", 200, 100);
    windows->create("Child", 50, 50, true, board);

    RYL::IRyScreenCaptureSourceList *list = engine->getScreenCaptureSources(SIZE(), SIZE());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getSourceInfo(0).sourceName, "Board");
    EXPECT_EQ(list->getSourceInfo(0).sourceId, board);
    EXPECT_EQ(list->getSourceInfo(0).type, 0);
    EXPECT_EQ(list->getSourceInfo(1).sourceName, longTitle.substr(0, 99));
    EXPECT_EQ(list->getSourceInfo(1).sourceId, wide);
    // An index past the end is allowed and gives an empty entry with type -1, so callers can tell
    // it from a window's type 0.
    const RYL::RyScreenCaptureSourceInfo none = list->getSourceInfo(2);
    EXPECT_EQ(none.type, -1);
    EXPECT_EQ(none.sourceId, nullptr);

    windows->destroy(board);
    // The engine refills one list object and returns the same pointer, so an earlier result
    // changes with the next call. After release() the object still answers, with a count of 0.
    EXPECT_EQ(engine->getScreenCaptureSources(SIZE(), SIZE()), list);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getSourceInfo(0).sourceId, wide);
    list->release();
    EXPECT_EQ(list->getCount(), 0);
}

TEST_F(AgoraEngineTest, CaptureSettingsFollowTheSelection)
{
    RYL::RyScreenCaptureSourceInfo source;
    source.sourceId = reinterpret_cast<HWND>(0x400);
    RECT area;
    area.left = 10;
    area.top = 20;
    area.right = 110;
    area.bottom = 220;
    // Without a width and height the whole configuration is passed over: the rate of 30 is lost
    // too, and the defaults 1920x1080 at 5 with bitrate 0 apply.
    RYL::RyLiveVideoEncoderConfig noSize;
    noSize.frameRate = 30;
    engine->setSubVideoEncoderParam(noSize);
    engine->selectScreenCaptureTarget(source, area, RYL::RyScreenCaptureProperty());
    // Edges turn into position and size: 110 - 10 = 100 wide, 220 - 20 = 200 high.
    const auto region = engine->captureChannel().captureRegion();
    EXPECT_EQ(region.x, 10);
    EXPECT_EQ(region.y, 20);
    EXPECT_EQ(region.width, 100);
    EXPECT_EQ(region.height, 200);
    EXPECT_EQ(engine->captureChannel().sourceId(), source.sourceId);
    auto params = engine->captureChannel().captureParams();
    EXPECT_EQ(params.width, 1920);
    EXPECT_EQ(params.height, 1080);
    EXPECT_EQ(params.frameRate, 5);
    EXPECT_EQ(params.bitrate, 0);

    RYL::RyLiveVideoEncoderConfig hd;
    hd.width = 1280;
    hd.height = 720;
    hd.frameRate = 15;
    hd.bitrate = 1500;
    engine->setSubVideoEncoderParam(hd);
    EXPECT_EQ(engine->captureChannel().captureParams().width, 1920) << "applied at the next selection";
    engine->selectScreenCaptureTarget(source, area, RYL::RyScreenCaptureProperty());
    params = engine->captureChannel().captureParams();
    EXPECT_EQ(params.width, 1280);
    EXPECT_EQ(params.height, 720);
    EXPECT_EQ(params.frameRate, 15);
    EXPECT_EQ(params.bitrate, 1500);
}

} // namespace
