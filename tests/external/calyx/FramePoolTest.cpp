// The bridge's frame copies reuse the buffers of frames that went, within
// the pool's bounds, and a frame that outlives its store still ends cleanly.
#include "calyx/CalyxFramePool.h"
#include "calyx/CalyxFrameStore.h"
#include "I420Frames.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using calyxtest::i420;

TEST(FramePoolTest, GivesBackABufferThatFitsAndNoOther)
{
    calyx::FramePool pool;
    EXPECT_EQ(pool.get(100).capacity(), 0u);
    std::vector<uchar> buffer(1000, 1);
    const uchar *memory = buffer.data();
    pool.put(std::move(buffer));
    EXPECT_EQ(pool.count(), 1u);
    EXPECT_EQ(pool.get(2000).capacity(), 0u); // too small
    EXPECT_EQ(pool.get(300).capacity(), 0u);  // more than twice the size
    const std::vector<uchar> again = pool.get(800);
    EXPECT_EQ(again.data(), memory);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(pool.count(), 0u);
    EXPECT_EQ(pool.bytes(), 0u);
}

TEST(FramePoolTest, KeepsOnlySoMuch)
{
    calyx::FramePool pool;
    for (size_t i = 0; i < calyx::FramePool::kMaxBuffers + 4; ++i)
        pool.put(std::vector<uchar>(64));
    EXPECT_EQ(pool.count(), calyx::FramePool::kMaxBuffers);
    pool.clear();
    EXPECT_EQ(pool.count(), 0u);
    const size_t big = calyx::FramePool::kMaxBytes / 3 + 1;
    for (int i = 0; i < 4; ++i)
        pool.put(std::vector<uchar>(big));
    EXPECT_EQ(pool.count(), 2u);
    EXPECT_LE(pool.bytes(), calyx::FramePool::kMaxBytes);
}

TEST(FramePoolTest, TheNextFrameReusesTheBufferOfTheOneThatWent)
{
    calyx::FrameStore store;
    std::vector<char> pixels;
    const RYL::RyLiveVideoFrame frame = i420(pixels, 64, 36);
    std::shared_ptr<calyx::VideoFrame> first = store.take("u1", 0, frame);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data.size(), pixels.size());
    EXPECT_EQ(first->data.front(), 9);
    const uchar *memory = first->data.data();
    store.settle(*first);
    first.reset();
    std::shared_ptr<calyx::VideoFrame> second = store.take("u1", 0, frame);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data.data(), memory);
    EXPECT_EQ(second->data.size(), pixels.size());
    store.settle(*second);

    // A frame still held when its store is gone (a queued delivery) frees
    // its buffer itself.
    auto gone = std::make_unique<calyx::FrameStore>();
    std::shared_ptr<calyx::VideoFrame> late = gone->take("u2", 0, frame);
    ASSERT_TRUE(late);
    gone.reset();
    late.reset();
}

// Each member's stream (uid and type) has its own few places for frames
// under way, given back when a frame is delivered or settled, also when the
// session's pictures were forgotten in between.
TEST(FramePoolTest, EachStreamHasItsOwnPlacesForFramesUnderWay)
{
    calyx::FrameStore store;
    std::vector<char> pixels;
    const RYL::RyLiveVideoFrame frame = i420(pixels, 64, 36);
    const int places = calyx::FrameStore::kMaxPending;
    const auto fill = [&](const char *uid, int type) {
        std::vector<std::shared_ptr<calyx::VideoFrame>> taken;
        for (int i = 0; i < places; ++i) {
            taken.push_back(store.take(uid, type, frame));
            if (!taken.back())
                ADD_FAILURE() << uid << " " << type << " frame " << i << " refused";
        }
        EXPECT_FALSE(store.take(uid, type, frame)) << uid << " " << type;
        return taken;
    };
    std::vector<std::shared_ptr<calyx::VideoFrame>> u1 = fill("u1", 0);
    // Other streams, also one whose uid starts like it, are not held up.
    std::vector<std::shared_ptr<calyx::VideoFrame>> u10 = fill("u10", 0);
    std::vector<std::shared_ptr<calyx::VideoFrame>> screen = fill("u1", 1);
    std::vector<std::shared_ptr<calyx::VideoFrame>> named = fill("学生_1", 0);
    EXPECT_EQ(u1.front()->uid, QStringLiteral("u1"));
    EXPECT_EQ(screen.front()->type, 1);
    EXPECT_EQ(named.front()->uid, QStringLiteral("学生_1"));
    EXPECT_EQ(store.dropped(), 4u);

    // A delivered frame and a settled one give their places back.
    store.deliver(u1[0]);
    store.settle(*u1[1]);
    auto again = store.take("u1", 0, frame);
    ASSERT_TRUE(again);
    EXPECT_TRUE(store.take("u1", 0, frame));
    EXPECT_FALSE(store.take("u1", 0, frame));

    // The session ends with frames still under way: they settle against
    // their stream afterwards, and its places are all there again.
    store.clear();
    for (const auto &f : u10)
        store.settle(*f);
    u10 = fill("u10", 0);
    for (const auto &f : u10)
        store.deliver(f);
    store.clear();
    u10 = fill("u10", 0);
}

} // namespace
