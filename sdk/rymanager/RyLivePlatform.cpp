/*
 * Holds the session's RTC back end as a number and turns platform texts into such numbers by
 * exact, case-sensitive comparison.
 */
#include "rymanager/RyLivePlatform.h"

namespace RYL {

std::atomic<int> livePlatform{1};

int livePlatformOf(const std::string &platform)
{
    if (platform == "rtc_tencent")
        return 1;
    if (platform == "rtc_agora")
        return 2;
    if (platform == "rtc_huawei")
        return 3;
    if (platform == "svc_xylink")
        return 4;
    return 0;
}

} // namespace RYL
