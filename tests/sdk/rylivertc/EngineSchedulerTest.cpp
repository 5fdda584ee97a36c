// The engine's delayed-task thread.

#include "rylivertc/RyEngineScheduler.h"

#include "../rycommon/WaitFor.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

using rycommontest::waitFor;

namespace {

// True while a thread of this process carries the name.
bool threadNamed(const std::string &name)
{
    bool found = false;
    if (DIR *d = ::opendir("/proc/self/task")) {
        while (dirent *entry = ::readdir(d)) {
            if (entry->d_name[0] == '.')
                continue;
            // A thread may end between the listing and this open. The read then leaves the text
            // empty, which matches no name asked for.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string text;
            std::getline(comm, text);
            found = found || text == name;
        }
        ::closedir(d);
    }
    return found;
}

TEST(RyEngineScheduler, RunsTasksByDueTimeAndDropsThePendingOnesWhenDestroyed)
{
    std::vector<int> order;
    std::atomic<int> ran{0};
    {
        RYL::RyEngineScheduler scheduler("sched-order");
        // Queued first but due last, so the order {1, 2} can come only from the due times.
        scheduler.after(60, [&] {
            order.push_back(2);
            ++ran;
        });
        scheduler.after(0, [&] {
            order.push_back(1);
            ++ran;
        });
        // Due in a minute, so it is still pending when the scope ends; had the destructor run it,
        // the count would be 3.
        scheduler.after(60000, [&] { ++ran; });
        ASSERT_TRUE(waitFor([&] { return ran == 2; }));
        EXPECT_EQ(scheduler.pending(), 1u);
    }
    // The vector has no lock: it is read only after the scheduler, whose thread fills it, is gone.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(threadNamed("sched-order"));
}

TEST(RyEngineScheduler, DestroyedFromItsOwnTaskItsThreadEndsAfterTheTask)
{
    auto *scheduler = new RYL::RyEngineScheduler("sched-self");
    std::atomic<bool> deleted{false};
    std::atomic<bool> dropped{true};
    scheduler->after(0, [&] {
        // Due at once, but it cannot start before the running task returns, and by then the delete
        // has dropped it.
        scheduler->after(0, [&] { dropped = false; });
        delete scheduler;
        deleted = true;
    });
    ASSERT_TRUE(waitFor([&] { return deleted.load(); }));
    EXPECT_TRUE(waitFor([] { return !threadNamed("sched-self"); }));
    EXPECT_TRUE(dropped);
}

} // namespace
