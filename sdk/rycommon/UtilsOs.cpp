#include "rycommon/UtilsOs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace RYL {

UtilsOs::UtilsOs() = default;
UtilsOs::UtilsOs(const UtilsOs &) = default;
UtilsOs &UtilsOs::operator=(const UtilsOs &) = default;
UtilsOs::~UtilsOs() = default;

std::string UtilsOs::getSystem()
{
    return "Linux";
}

std::string UtilsOs::getSystemVersion()
{
    struct utsname names;
    if (::uname(&names) != 0)
        return std::string();
    return names.release;
}

std::string UtilsOs::getMachineId()
{
    char name[256] = {0};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

std::string UtilsOs::getMemoryInfo()
{
    struct sysinfo info;
    unsigned long long total = 0;
    if (::sysinfo(&info) == 0)
        total = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    return std::to_string(total / 1048576ULL) + "M";
}

std::string UtilsOs::getCPUName()
{
#if defined(__i386__) || defined(__x86_64__)
    const unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest < 0x80000004u)
        return std::string();
    char brand[49] = {0};
    for (unsigned int i = 0; i < 3; ++i) {
        unsigned int regs[4] = {0, 0, 0, 0};
        __cpuid(0x80000002u + i, regs[0], regs[1], regs[2], regs[3]);
        std::memcpy(brand + i * 16, regs, sizeof(regs));
    }
    return std::string(brand);
#else
    // Processors without the brand functions: the model line of /proc/cpuinfo.
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return std::string();
#endif
}

int UtilsOs::IsWow64()
{
    return 0;
}

bool UtilsOs::OpenRegKey(HKEY &out)
{
    out = nullptr;
    std::printf("OpenRegKey return is false!\n");
    return false;
}

bool UtilsOs::QueryRegKey(const wchar_t *, const wchar_t *, char *out, int outSize)
{
    if (out != nullptr && outSize > 0)
        out[0] = '\0';
    HKEY key = nullptr;
    return OpenRegKey(key);
}

} // namespace RYL
