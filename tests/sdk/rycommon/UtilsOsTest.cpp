/*
 * Compares the system queries with values the tests read themselves through uname, gethostname and
 * /proc/meminfo, and checks that the registry calls fail cleanly on Linux.
 */
#include "rycommon/UtilsOs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/utsname.h>
#include <unistd.h>

using RYL::UtilsOs;

namespace {

TEST(RyCommonUtilsOs, SystemFacts)
{
    EXPECT_EQ(UtilsOs::getSystem(), "Linux");
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(UtilsOs::getSystemVersion(), names.release);
    // Zero filling and passing one byte less keep the name terminated even if it is cut.
    char host[256] = {0};
    gethostname(host, sizeof(host) - 1);
    EXPECT_EQ(UtilsOs::getMachineId(), host);
    EXPECT_EQ(UtilsOs::IsWow64(), 0);
}

TEST(RyCommonUtilsOs, MemoryInMebibytes)
{
    const std::string memory = UtilsOs::getMemoryInfo();
    ASSERT_GE(memory.size(), 2u);
    EXPECT_EQ(memory.back(), 'M');
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kib = 0;
    // Reads the first label and its number. With 16384000 kB the expected value is 16000, so
    // "16000M" passes, as does a difference of up to 2.
    meminfo >> key >> kib;
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_NEAR(std::stoll(memory.substr(0, memory.size() - 1)), kib / 1024, 2);
}

TEST(RyCommonUtilsOs, CpuBrand)
{
    // Under a hypervisor the brand string need not match /proc/cpuinfo, so
    // only its form is checked: the 48-byte field up to its first zero.
    const std::string brand = RYL::UtilsOs::getCPUName();
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_FALSE(brand.empty());
#endif
    EXPECT_LE(brand.size(), 48u);
    EXPECT_EQ(brand.find('\0'), std::string::npos);
    EXPECT_EQ(RYL::UtilsOs::getCPUName(), brand);
}

TEST(RyCommonUtilsOs, RegistryIsAbsent)
{
    // Starts from a non-null value so that the null check proves the failing call reset the key.
    RYL::HKEY key = reinterpret_cast<RYL::HKEY>(1);
    EXPECT_FALSE(UtilsOs::OpenRegKey(key));
    EXPECT_EQ(key, nullptr);
    // Likewise, the buffer starts with text to show that a failed query leaves an empty string.
    char out[16] = "unchanged";
    EXPECT_FALSE(UtilsOs::QueryRegKey(L"SOFTWARE", L"MachineGuid", out, sizeof(out)));
    EXPECT_STREQ(out, "");
}

} // namespace
