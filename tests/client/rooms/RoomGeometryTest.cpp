// Where the room layouts put their parts, for the window's own size and for
// sizes that are wider or narrower than their aspect.
#include "RoomsTestSupport.h"

#include "rooms/RoomGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(RoomGeometry, StandLayoutsKeepSixteenByNine)
{
    struct Case
    {
        QSize size;
        QRect video, bar, chat;
    };
    const Case cases[] = {
        // Taller than 16:9: the video fills the width, centred vertically.
        {{1220, 718}, {0, 16, 1220, 686}, {0, 618, 1220, 60}, {852, 275, 344, 343}},
        // Wider than 16:9: the video fills the height, centred horizontally.
        {{1600, 718}, {162, 0, 1276, 718}, {162, 634, 1276, 60}, {1070, 275, 344, 359}},
        // Exactly 16:9.
        {{1280, 720}, {0, 0, 1280, 720}, {0, 636, 1280, 60}, {912, 276, 344, 360}},
    };
    for (const Case &c : cases) {
        const RoomGeometry::Stand s = RoomGeometry::liveStand(c.size, 344);
        EXPECT_EQ(s.video, c.video) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(s.bar, c.bar) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(s.chat, c.chat) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(RoomGeometry::replayStandVideo(c.size), c.video);
        // The bar's lower edge and the list's right edge lie 24 px inside the video.
        EXPECT_EQ(s.bar.bottom() + 1, s.video.bottom() + 1 - 24);
        EXPECT_EQ(s.chat.right() + 1, s.video.right() + 1 - 24);
        EXPECT_EQ(s.chat.bottom() + 1, s.bar.top());
    }
}

TEST(RoomGeometry, CartoonReplayStandFrameSitsInsideItsMargins)
{
    EXPECT_EQ(RoomGeometry::replayCartoonStandFrame({1220, 718}), QRect(18, 26, 1184, 666));
    EXPECT_EQ(RoomGeometry::replayCartoonStandFrame({1636, 718}), QRect(219, 22, 1198, 674));
}

TEST(RoomGeometry, SitLayoutsSplitFourByThreeAndAColumn)
{
    struct Case
    {
        RoomGeometry::Sit (*place)(const QSize &);
        QSize size;
        int left, right;
        QSize column;
        int leftHeight;
    };
    const auto live = [](const QSize &size) { return RoomGeometry::liveSit(size); };
    // A column that needs 264 px.
    const auto liveColumn264 = [](const QSize &size) { return RoomGeometry::liveSit(size, 264); };
    const auto cartoonColumn256 = [](const QSize &size) { return RoomGeometry::replayCartoonSit(size, 256); };
    const auto cartoon = [](const QSize &size) { return RoomGeometry::replayCartoonSit(size); };
    const auto replay = [](const QSize &size) { return RoomGeometry::replayNormalSit(size); };
    // A replay column that needs 300 px.
    const auto replayColumn300 = [](const QSize &size) { return RoomGeometry::replayNormalSit(size, 300); };
    const Case cases[] = {
        {live, {1220, 718}, 957, 263, {263, 197}, 718},
        {live, {1220, 719}, 959, 261, {261, 195}, 719}, // 958.67 rounds up
        {live, {1000, 600}, 800, 200, {200, 150}, 600},
        // The rule leaves the column enough room: it holds.
        {liveColumn264, {1434, 810}, 1080, 354, {354, 265}, 810},
        {liveColumn264, {1221, 718}, 957, 264, {264, 198}, 718},
        // Too narrow for the rule: the column keeps its width and the left
        // part, 4:3, takes what remains.
        {liveColumn264, {1220, 718}, 956, 264, {264, 198}, 717},
        {liveColumn264, {1014, 708}, 750, 264, {264, 198}, 563},
        {liveColumn264, {200, 708}, 0, 200, {200, 150}, 0},
        {replay, {1220, 718}, 956, 264, {264, 198}, 718},
        // The replay keeps its column as the live sit does.
        {replayColumn300, {1434, 810}, 1079, 355, {355, 266}, 810},
        {replayColumn300, {1024, 718}, 724, 300, {300, 225}, 543},
        {replayColumn300, {1014, 708}, 714, 300, {300, 225}, 536},
        {cartoon, {1220, 718}, 904, 256, {256, 192}, 678},
        {cartoon, {1014, 708}, 891, 63, {63, 47}, 668}, // the bare rule
        {cartoonColumn256, {1434, 810}, 1027, 347, {347, 260}, 770},
        {cartoonColumn256, {1220, 718}, 904, 256, {256, 192}, 678},
        {cartoonColumn256, {1014, 708}, 698, 256, {256, 192}, 524},
    };
    for (const Case &c : cases) {
        const RoomGeometry::Sit s = c.place(c.size);
        EXPECT_EQ(s.left, c.left) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(s.right, c.right) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(s.column, c.column) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(s.leftHeight, c.leftHeight) << c.size.width() << "x" << c.size.height();
    }
}

// A picture drawn in its proportions: centred with margins at the sides or
// above and below; a picture of unknown size takes the whole area.
TEST(RoomGeometry, APictureKeepsItsProportionsInTheMiddleOfItsArea)
{
    const struct
    {
        QRect area;
        QSize picture;
        QRect drawn;
    } cases[] = {
        {{45, 27, 1344, 756}, {160, 120}, {213, 27, 1008, 756}}, {{10, 0, 800, 600}, {320, 180}, {10, 75, 800, 450}},
        {{0, 0, 1344, 756}, {320, 180}, {0, 0, 1344, 756}},      {{5, 5, 640, 360}, {}, {5, 5, 640, 360}},
        {{5, 5, 640, 360}, {0, 120}, {5, 5, 640, 360}},          {{}, {160, 120}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoomGeometry::keepingAspect(c.area, c.picture), c.drawn)
            << c.picture.width() << "x" << c.picture.height();
}

} // namespace
