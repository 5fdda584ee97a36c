#include "rycommon/private/UtilsTime.h"

#include <chrono>

namespace RYL {

UtilsTime::UtilsTime() = default;
UtilsTime::UtilsTime(const UtilsTime &) = default;
UtilsTime &UtilsTime::operator=(const UtilsTime &) = default;
UtilsTime::~UtilsTime() = default;

int64_t UtilsTime::getCurrentTimeMillonsecond()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t UtilsTime::getCurrentTimeSecond()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace RYL
