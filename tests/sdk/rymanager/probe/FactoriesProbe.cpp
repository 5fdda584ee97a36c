// A host program of the session-manager library: uses its exported
// factories only. Started as `probe <log folder> [logOnly]` beside a
// "RyCommon.ini"; prints one "key=value" line per step and "done".
#include "rymanager/RyManager.h"

#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <string>

// Exits with 2 when the log folder is missing, 1 when a server time does not arrive, and 0 after
// "done".
int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    RYL::IRyLog *log = getRyLogInstance();
    std::cout << "logInit=" << log->init(argv[1]) << std::endl;
    // Comparisons print as 1 or 0; 1 means the factory returned the same instance again.
    std::cout << "sameLog=" << (log == getRyLogInstance()) << std::endl;
    // Any second argument ends the run here, before the other factories are touched.
    if (argc > 2) {
        std::cout << "done" << std::endl;
        return 0;
    }
    RYL::IRyCoursewareManager *courseware = getCoursewareManager();
    std::cout << "sameCourseware=" << (courseware == getCoursewareManager()) << std::endl;
    RYL::IRyPlaybackManager *playback = getPlaybackManager();
    std::cout << "samePlayback=" << (playback == getPlaybackManager() && playback->getPlaybackTimer()) << std::endl;
    RYL::IRyHelper *helper = getRyHelper();
    std::cout << "sameHelper=" << (helper == getRyHelper()) << std::endl;
    for (int i = 1; i <= 2; ++i) {
        // The callback shares ownership of the promise, so it can still set the value safely after
        // a timeout has ended this loop. A promise itself cannot be copied into the callback.
        auto answer = std::make_shared<std::promise<std::string>>();
        auto future = answer->get_future();
        helper->getServerTime([answer](std::string time) { answer->set_value(time); });
        // Each of the two requests gets 20 seconds; a timeout ends the program without releasing
        // the log.
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::cout << "time" << i << "=timeout" << std::endl;
            return 1;
        }
        std::cout << "time" << i << "=" << future.get() << std::endl;
    }
    log->release();
    std::cout << "done" << std::endl;
    return 0;
}
