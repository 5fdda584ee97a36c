#include "rycommon/UtilsId.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <random>

namespace RYL {

UtilsId::UtilsId() = default;
UtilsId::UtilsId(const UtilsId &) = default;
UtilsId &UtilsId::operator=(const UtilsId &) = default;
UtilsId::~UtilsId() = default;

std::string UtilsId::getUuid()
{
    std::random_device source;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t v = source();
        b[i] = static_cast<unsigned char>(v);
        b[i + 1] = static_cast<unsigned char>(v >> 8);
        b[i + 2] = static_cast<unsigned char>(v >> 16);
        b[i + 3] = static_cast<unsigned char>(v >> 24);
    }
    // A random (version 4, variant 1) GUID.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    const unsigned long data1 = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    const unsigned data2 = (b[4] << 8) | b[5];
    const unsigned data3 = (b[6] << 8) | b[7];
    char text[40];
    std::snprintf(text, sizeof(text), "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, b[8],
                  b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string UtilsId::getUuidBylen(int n)
{
    const std::string uuid = getUuid();
    if (n > 0 && n < static_cast<int>(uuid.size()))
        return uuid.substr(0, static_cast<size_t>(n));
    return uuid;
}

int64_t UtilsId::randomNum(int n)
{
    using namespace std::chrono;
    // The system time in 100-nanosecond units seeds a new generator.
    const auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    std::mt19937_64 generator(static_cast<uint64_t>(ticks));
    int64_t value = static_cast<int64_t>(generator());
    if (value < 0)
        value = value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -value;
    const std::string digits = std::to_string(value);
    if (n > 0 && n < static_cast<int>(digits.size()))
        return std::stoll(digits.substr(0, static_cast<size_t>(n)));
    return value;
}

std::string UtilsId::randomNumString(int n)
{
    return std::to_string(randomNum(n));
}

std::string UtilsId::requestId()
{
    std::random_device source;
    uint32_t value = 0;
    // Values of the incomplete top block are drawn again so that every
    // result is equally likely.
    do {
        value = source();
    } while (value / 900000u == 4772u);
    return std::to_string(100000u + value % 900000u);
}

} // namespace RYL
