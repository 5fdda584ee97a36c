// Machine facts in the client's wording, from sample system texts and from
// this machine.
#include <platform/KWOMachineInfo.h>
#include <TempDir.h>

#include <QSize>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

// The factor takes only the values 1.0 and 2.0 here, with no fractional step between them. The
// neighbours 2867 and 2868 pin the exact switch point, so changing the threshold by a single
// pixel, or turning its comparison from inclusive to exclusive, makes one of the two checks fail.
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
    // Two processors with different model names show that the first "model name" line wins and
    // later ones are ignored. The value runs to the end of its line, so the "@ 1.60GHz" part stays
    // in the result.
    const QString cpuinfo = QStringLiteral("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                           "model name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n"
                                           "processor\t: 1\nmodel name\t: other\n");
    EXPECT_EQ(KWOMachineInfo::cpuInfoFrom(cpuinfo), QStringLiteral("Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"));
    // Text with none of the known name fields gives an empty string, not the processor number or
    // the BogoMIPS value.
    EXPECT_EQ(KWOMachineInfo::cpuInfoFrom(QStringLiteral("processor : 0\nBogoMIPS : 50\n")), QString());
}

// Machines whose /proc/cpuinfo has no "model name" still name their processor.
TEST(MachineInfoTest, CpuNameFromOtherFieldsWithoutModelName)
{
    // Each sample also carries fields that must not be taken, so the table fixes both the key
    // match and the priority. "Processor" has to match by case, or the 32-bit ARM sample would
    // answer "0" from its "processor" line. "Processor" and "Model" each win over "Hardware", "cpu
    // model" over "system type", and "uarch" over "isa". The 64-bit ARM sample has no readable
    // name, so its implementer and part values are joined into one text.
    const struct
    {
        const char *what;
        const char *cpuinfo;
        const char *name;
    } cases[] = {
        {"32-bit ARM", "processor\t: 0\nProcessor\t: ARMv7 Processor rev 4 (v7l)\nHardware\t: BCM2835\n",
         "ARMv7 Processor rev 4 (v7l)"},
        {"ARM board", "processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2835\nModel\t\t: Raspberry Pi 4 Model B\n",
         "Raspberry Pi 4 Model B"},
        {"64-bit ARM server", "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd0c\n",
         "CPU implementer 0x41 part 0xd0c"},
        {"MIPS", "system type\t\t: MT7621\nprocessor\t\t: 0\ncpu model\t\t: MIPS 1004Kc V2.15\n", "MIPS 1004Kc V2.15"},
        {"POWER", "processor\t: 0\ncpu\t\t: POWER9 (raw), altivec supported\n", "POWER9 (raw), altivec supported"},
        {"RISC-V", "processor\t: 0\nhart\t\t: 1\nisa\t\t: rv64imafdc\nuarch\t\t: sifive,u74-mc\n", "sifive,u74-mc"},
        {"s390x", "vendor_id       : IBM/S390\n# processors    : 2\n", "IBM/S390"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KWOMachineInfo::cpuInfoFrom(QString::fromUtf8(c.cpuinfo)), QString::fromUtf8(c.name));
    }
}

TEST(MachineInfoTest, OsTextNamesSystemKernelAndBitness)
{
    const QString release = QStringLiteral(
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // PRETTY_NAME is used although NAME stands before it. The kernel name, its release and the
    // bitness follow, separated by single spaces.
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(release, "Linux", "6.1.0-18-amd64", 64),
              QStringLiteral("Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 64bit"));
    // Without a distribution name the text starts straight at the kernel name, with no leading
    // space.
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(QString(), "Linux", "5.10.0", 32), QStringLiteral("Linux 5.10.0 32bit"));
    // Bitness is the word size, whatever the machine is called (s390x,
    // ppc64le and riscv64 are 64-bit machines, armv7l a 32-bit one).
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(QString(), "Linux", "6.1.0-s390x", 64),
              QStringLiteral("Linux 6.1.0-s390x 64bit"));
    // The real text differs between machines, so only its stable parts are checked.
    // QSysInfo::WordSize is the pointer width the program was built for, so a 32-bit build expects
    // "32bit" even on a 64-bit kernel.
    const QString here = KWOMachineInfo::osInfoText();
    EXPECT_TRUE(here.contains(QStringLiteral("Linux")));
    EXPECT_TRUE(here.endsWith(QStringLiteral(" %1bit").arg(QSysInfo::WordSize))) << here.toStdString();
}

TEST(MachineInfoTest, OsReleaseValuesLoseTheirShellQuoting)
{
    // After the C++ escapes are resolved, the PRETTY_NAME line holds a backslash before each inner
    // double quote, dollar sign, backquote and backslash. Inside double quotes the parser drops
    // that one backslash and keeps the character after it. Single quotes keep the inner double
    // quotes as they are, and in the unquoted VERSION_ID a backslash followed by a space becomes a
    // plain space.
    const QString release = QStringLiteral("# comment\n"
                                           "NAME='Single \"quoted\"'\n"
                                           "PRETTY_NAME=\"Acme \\\"Desk\\\" Linux \\$5 \\`1\\` \\\\ 1.0\"\n"
                                           "ID=acme\n"
                                           "VERSION_ID=1.0\\ beta\n"
                                           "  HOME_URL=\"https://acme.example/\"  \n");
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "PRETTY_NAME"),
              QStringLiteral("Acme \"Desk\" Linux $5 `1` \\ 1.0"));
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "NAME"), QStringLiteral("Single \"quoted\""));
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "ID"), QStringLiteral("acme"));
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "VERSION_ID"), QStringLiteral("1.0 beta"));
    // Blanks before the key and after the closing quote belong to neither key nor value.
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "HOME_URL"), QStringLiteral("https://acme.example/"));
    // A key that does not occur gives an empty string.
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(release, "VARIANT"), QString());
    EXPECT_EQ(KWOMachineInfo::osInfoFrom(release, "Linux", "6.1", 64),
              QStringLiteral("Acme \"Desk\" Linux $5 `1` \\ 1.0 Linux 6.1 64bit"));
}

// Systems without /etc/os-release keep the file in /usr/lib only.
TEST(MachineInfoTest, OsReleaseFallsBackToUsrLib)
{
    testsupport::TempDir tmp;
    // This only names the path; the file does not exist until it is written further down, so the
    // first lookup has to move on to the second path.
    const QString etc = QString::fromStdString(tmp.file("etc/os-release"));
    const QString usrLib = QString::fromStdString(tmp.write("usr/lib/os-release", "PRETTY_NAME=\"From Usr Lib\"\n"));
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(KWOMachineInfo::osReleaseText({etc, usrLib}), "PRETTY_NAME"),
              QStringLiteral("From Usr Lib"));
    // Now both files exist, and the order of the list decides: the earlier path wins.
    tmp.write("etc/os-release", "PRETTY_NAME=\"From Etc\"\n");
    EXPECT_EQ(KWOMachineInfo::osReleaseValue(KWOMachineInfo::osReleaseText({etc, usrLib}), "PRETTY_NAME"),
              QStringLiteral("From Etc"));
    EXPECT_EQ(KWOMachineInfo::osReleaseText({etc + ".missing"}), QString());
}

TEST(MachineInfoTest, MemoryTextInGibWithTwoDecimals)
{
    const QString meminfo = QStringLiteral(
        "MemTotal:       16303712 kB\nMemFree:  100 kB\nMemAvailable:    8151856 kB\n");
    // The kB figures are divided by 1024 twice: 16303712 / 1048576 = 15.548, shown as 15.55, and
    // 8151856 / 1048576 = 7.774, shown as 7.77. The available figure comes from MemAvailable;
    // taking MemFree, 100 kB here, would show 0.00.
    EXPECT_EQ(KWOMachineInfo::memoryInfoFrom(meminfo), QStringLiteral("可用 7.77 GB / 共 15.55 GB"));
    EXPECT_TRUE(KWOMachineInfo::memoryInfoText().contains(QStringLiteral(" GB / 共 ")));
}

TEST(MachineInfoTest, ScreenTextCountsEachDistinctSize)
{
    // The two equal sizes are not neighbours in the list, so counting must gather them over the
    // whole list, not just merge runs. The separator stands between groups only, as the
    // single-size case below shows.
    const QList<QSize> sizes{{1920, 1080}, {2560, 1440}, {1920, 1080}};
    EXPECT_EQ(KWOMachineInfo::screenInfoFrom(sizes),
              QStringLiteral("(1920像素 x 1080像素) x 2个、 (2560像素 x 1440像素) x 1个"));
    EXPECT_EQ(KWOMachineInfo::screenInfoFrom({{1280, 720}}), QStringLiteral("(1280像素 x 720像素) x 1个"));
    EXPECT_EQ(KWOMachineInfo::screenInfoFrom({}), QString());
    EXPECT_FALSE(KWOMachineInfo::screenInfoText().isEmpty()); // the offscreen screen
}

TEST(MachineInfoTest, NetTypeFromAdaptersAndRoutes)
{
    // A row counts as a gateway route when its destination is all zeros and its gateway is not.
    // VMware1 and wlan0 have such rows; the second wlan0 row and the eth1 row are local network
    // routes without a gateway.
    const QString route = QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                         "VMware1\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
                                         "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\n"
                                         "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\n"
                                         "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n");
    using A = KWOMachineInfo::Adapter;
    using K = KWOMachineInfo::AdapterKind;
    // VMware1 comes first in the table but is passed over as a virtual machine adapter, and eth1
    // has no gateway, so wlan0 decides. Its place after eth1 in the adapter list does not matter.
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"lo", true, K::Other}, A{"VMware1", true, K::Ethernet},
                                           A{"eth1", true, K::Ethernet}, A{"wlan0", true, K::Wifi}},
                                          route),
              QStringLiteral("Wireless"));
    // The same wlan0 route does not count when the adapter's second field is false.
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"wlan0", false, K::Wifi}}, route), QStringLiteral("unKnown"));
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"eth1", true, K::Ethernet}}, route), QStringLiteral("unKnown"));
    // These two helpers report the table as it stands, VMware1 included. The skipping of virtual
    // machine adapters belongs to netTypeFrom, so moving it into the helpers would break these
    // checks. wlan0 is listed once, for its gateway row.
    EXPECT_EQ(KWOMachineInfo::defaultRouteInterfaceFrom(route), QStringLiteral("VMware1"));
    EXPECT_EQ(KWOMachineInfo::gatewayInterfacesFrom(route), (QStringList{"VMware1", "wlan0"}));

    // This table stops after the flags, so parsing must not depend on the metric or mask columns
    // being there.
    const QString wired = QStringLiteral("Iface\tDestination\tGateway\n"
                                         "enp3s0\t00000000\t0101010A\t0003\n");
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"enp3s0", true, K::Ethernet}}, wired), QStringLiteral("Wired"));
    // The answer depends on the machine running the test, so any of the three possible words
    // passes.
    const QString text = KWOMachineInfo::netTypeText();
    EXPECT_TRUE(text == "Wired" || text == "Wireless" || text == "unKnown") << text.toStdString();
}

// The first adapter with a gateway decides; a VPN tunnel or a
// point-to-point link is neither wired nor wireless.
TEST(MachineInfoTest, NetTypeOfTunnelsIsUnknownAndVirtualMachineAdaptersAreSkipped)
{
    using A = KWOMachineInfo::Adapter;
    using K = KWOMachineInfo::AdapterKind;
    const QString route = QStringLiteral("Iface\tDestination\tGateway\n"
                                         "tun0\t00000000\t0100080A\t0003\n"
                                         "vmnet8\t00000000\t0202A8C0\t0003\n"
                                         "vboxnet0\t00000000\t0238A8C0\t0003\n"
                                         "virbr0\t00000000\t017AA8C0\t0003\n"
                                         "VMWARE2\t00000000\t0101A8C0\t0003\n"
                                         "eth0\t00000000\t0101A8C0\t0003\n");
    // tun0 has the first gateway row and its kind is Other, so the answer is settled there; the
    // search does not go on to the wired eth0.
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"tun0", true, K::Other}, A{"eth0", true, K::Ethernet}}, route),
              QStringLiteral("unKnown"));
    EXPECT_EQ(KWOMachineInfo::netTypeFrom({A{"vmnet8", true, K::Ethernet}, A{"vboxnet0", true, K::Ethernet},
                                           A{"virbr0", true, K::Ethernet}, A{"VMWARE2", true, K::Ethernet},
                                           A{"tun0", true, K::Other}},
                                          route),
              QStringLiteral("unKnown"));
    // tun0 still leads the table but is missing from the adapter list, so its row is passed over
    // instead of ending the search. vmnet8 and VMWARE2 are skipped by name, which leaves eth0.
    EXPECT_EQ(
        KWOMachineInfo::netTypeFrom(
            {A{"vmnet8", true, K::Ethernet}, A{"VMWARE2", true, K::Ethernet}, A{"eth0", true, K::Ethernet}}, route),
        QStringLiteral("Wired"));
    // The spellings mix upper and lower case because the match ignores case, and the first one is
    // a long descriptive name, not a short interface name.
    for (const char *name : {"VMware Network Adapter VMnet8", "vmware1", "vmnet1", "vboxnet0", "virbr0"})
        EXPECT_TRUE(KWOMachineInfo::isVirtualMachineAdapter(QString::fromUtf8(name))) << name;
    for (const char *name : {"eth0", "enp3s0", "wlan0", "tun0", "wlp2s0"})
        EXPECT_FALSE(KWOMachineInfo::isVirtualMachineAdapter(QString::fromUtf8(name))) << name;
}

} // namespace
