// Machine facts in the client's wording, from sample system texts and from
// this machine.
#include <KWOMachineInfo.h>

#include <QSize>
#include <gtest/gtest.h>

namespace {

// The factor jumps from 1.0 to 2.0 between 2867 and 2868, with no steps such as 1.5 among the
// widths tried. Both values are exact in floating point, so comparing with EXPECT_EQ is sound.
TEST(MachineInfoTest, ScaleFactorFollowsTheDesktopWidth)
{
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(1920), 1.0);
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(2560), 1.0);
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(2867), 1.0);
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(2868), 2.0);
    EXPECT_EQ(KWOMachineInfo::scaleFactorForWidth(3840), 2.0);
}

TEST(MachineInfoTest, CpuNameFromCpuinfo)
{
    const QString cpuinfo = QStringLiteral("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                           "model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n"
                                           "processor\t: 1\nmodel name\t: other\n");
    // The first "model name" line wins; the second processor's "other" is ignored.
    EXPECT_EQ(KWOMachineInfo::cpuInfoFrom(cpuinfo), QStringLiteral("Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"));
    // A cpuinfo text without a "model name" line gives an empty name.
    EXPECT_EQ(KWOMachineInfo::cpuInfoFrom(QStringLiteral("processor : 0\nBogoMIPS : 50\n")), QString());
}

TEST(MachineInfoTest, OsTextNamesSystemKernelAndBitness)
{
    const QString release = QStringLiteral("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // The parts are PRETTY_NAME without its quotes, kernel name, kernel release and the bitness
    // drawn from the machine name: x86_64 gives 64bit, i686 below gives 32bit. With no release
    // text the first part falls away without leaving a space in front.
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(release, "Linux", "6.1.0-18-amd64", "x86_64"),
              QStringLiteral("Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 64bit"));
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(QString(), "Linux", "5.10.0", "i686"), QStringLiteral("Linux 5.10.0 32bit"));
    EXPECT_TRUE(KWOMachineInfo::osInfoText().contains(QStringLiteral("Linux")));
}

TEST(MachineInfoTest, MemoryTextInGibWithTwoDecimals)
{
    const QString meminfo = QStringLiteral("MemTotal:       16303712 kB\nMemFree:  100 kB\nMemAvailable:    8151856 kB\n");
    // The kB values are divided by 1024 * 1024: 8151856 / 1048576 is 7.774 and 16303712 / 1048576
    // is 15.548, hence 7.77 and 15.55. The available figure comes from MemAvailable; MemFree's 100
    // kB would give 0.00.
    EXPECT_EQ(KWOMachineInfo::memoryInfoFrom(meminfo), QStringLiteral("可用 7.77 GB / 共 15.55 GB"));
    EXPECT_TRUE(KWOMachineInfo::memoryInfoText().contains(QStringLiteral(" GB / 共 ")));
}

TEST(MachineInfoTest, ScreenTextCountsEachDistinctSize)
{
    const QList<QSize> sizes{{1920, 1080}, {2560, 1440}, {1920, 1080}};
    // Sizes appear in the order they are first met, each with its count, and the entries follow
    // one another without a separator.
    EXPECT_EQ(KWOMachineInfo::screenInfoFrom(sizes),
              QStringLiteral("(1920像素 x 1080像素) x 2个(2560像素 x 1440像素) x 1个"));
    EXPECT_EQ(KWOMachineInfo::screenInfoFrom({}), QString());
    EXPECT_FALSE(KWOMachineInfo::screenInfoText().isEmpty()); // the offscreen screen
}

TEST(MachineInfoTest, NetTypeFromAdaptersAndRoutes)
{
    // Rows with destination 00000000 are default routes. VMware1 and wlan0 have one each; eth1 has
    // only a row for the local network, with no gateway.
    const QString route = QStringLiteral(
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "VMware1\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
        "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\n"
        "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\n"
        "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n");
    using A = KWOMachineInfo::Adapter;
    // VMware1 comes first and has a default route, yet it doesn't decide the type; lo and eth1
    // have no gateway. That leaves wlan0, whose last flag makes the answer Wireless.
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"lo", true, false}, A{"VMware1", true, false}, A{"eth1", true, false},
                                           A{"wlan0", true, true}},
                                          route),
              QStringLiteral("Wireless"));
    // Having a gateway is not enough: with its first flag false, wlan0 doesn't count. In the next
    // check eth1 has that flag set but no gateway, and is not counted either.
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"wlan0", false, true}}, route), QStringLiteral("unKnown"));
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"eth1", true, false}}, route), QStringLiteral("unKnown"));
    // These two helpers report the table as it stands, so VMware1 is included; passing over it is
    // left to netTypeFrom. wlan0 is listed once, for its gateway row only.
    EXPECT_EQ(KWOMachineInfo::defaultRouteInterfaceFrom(route), QStringLiteral("VMware1"));
    EXPECT_EQ(KWOMachineInfo::gatewayInterfacesFrom(route), (QStringList{"VMware1", "wlan0"}));

    // A table with fewer columns must still be read, as the interface, destination and gateway
    // come first.
    const QString wired = QStringLiteral("Iface\tDestination\tGateway\n"
                                         "enp3s0\t00000000\t0101010A\t0003\n");
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"enp3s0", true, false}}, wired), QStringLiteral("Wired"));
    // The real answer depends on the machine running the test, so only the set of possible words
    // is checked.
    const QString text = KWOMachineInfo::netTypeText();
    EXPECT_TRUE(text == "Wired" || text == "Wireless" || text == "unKnown") << text.toStdString();
}

} // namespace
