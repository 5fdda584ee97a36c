// Reaches the beauty manager through the library's factory, as a host
// program does, with the "RyCommon.ini" that the test wrote beside a copy
// of this program. It switches the green screen on, then beauty off, and
// prints "same" when the factory gave one manager twice, then "done".

#include "rylivertc/RyLiveRtc.h"

#include <cstdio>

int main()
{
    RYL::IRyBeautyManager *manager = getBeautyManager();
    if (manager == nullptr)
        return 1;
    if (getBeautyManager() == manager)
        std::printf("same\n");
    manager->enableScreenGreenEffect(true);
    manager->enableBeautyEffect(false);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
