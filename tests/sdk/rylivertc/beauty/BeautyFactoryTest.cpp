// The beauty manager as a host program gets it: through the library's
// factory, in a program of its own beside a "RyCommon.ini" that names the
// test package, with or without a usable green-screen library.

#include "BeautyPackage.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using beautytest::BeautyPackage;
using beautytest::waitFor;

namespace fs = std::filesystem;

TEST(BeautyFactory, SwitchingOffResetsTheGreenScreenThroughATrustedLibraryOnly)
{
    enum Library { Private, GroupWritable, Absent };
    const std::pair<Library, std::string> cases[] = {
        {Private, "0 0\n1 0\n2 0\n3 0\n4 0\n"},
        {GroupWritable, ""},
        {Absent, ""},
    };
    for (const auto &[library, calls] : cases) {
        SCOPED_TRACE(library);
        BeautyPackage package;
        const std::string verdil = package.folder() + "/libVerdil.so";
        if (library != Absent) {
            fs::copy_file(FAKE_VERDIL, verdil);
            ::chmod(verdil.c_str(), library == Private ? 0755 : 0775);
        }
        testsupport::ChildProcess lustra;
        ASSERT_TRUE(lustra.start(package.installLustra(), {}));

        const std::string probe = package.dir().file("bin/beauty_probe");
        fs::create_directories(package.dir().file("bin"));
        fs::copy_file(BEAUTY_PROBE, probe);
        ::chmod(probe.c_str(), 0755);
        package.dir().write("bin/RyCommon.ini", "[Beauty]\nPackageDir=" + package.folder()
                                                    + "\nProgram=" + package.program() + "\nLustra=" + package.lustra()
                                                    + "\nPort=" + std::to_string(package.port()) + "\n");
        testsupport::ChildProcess run;
        ASSERT_TRUE(run.start(probe, {}));
        bool same = false;
        std::string line;
        while ((line = run.readLine(10000)) != "done" && !line.empty())
            same = same || line == "same";
        EXPECT_EQ(line, "done");
        EXPECT_TRUE(same);

        // Whether or not the companion answered in time, the package's
        // programs end and the green screen is reset.
        EXPECT_TRUE(waitFor([&] { return !package.running(package.program()); }));
        EXPECT_TRUE(waitFor([&] { return !lustra.running(); }));
        EXPECT_EQ(testsupport::readFile(package.folder() + "/SetGreenValue.txt"), calls);
    }
}
