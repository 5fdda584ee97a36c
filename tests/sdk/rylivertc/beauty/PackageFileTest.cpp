// The trust check of the package's program and green-screen library, on
// real files, folders and symbolic links: the file a path names (after its
// links) and every folder above it must be closed to other users, and the
// checked path is the one to run.

#include "rylivertc/RyPackageFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

TEST(PackageFile, TrustsWhatLinksLeadToOnlyWhenItAndEveryFolderAboveAreClosed)
{
    struct Case
    {
        const char *name;
        // Below the test's folder (mode 0700): the target's folders and their
        // modes, the target's mode, and whether the program is a link to it
        // from a folder of its own ("pkg", or "open" of mode 0777).
        std::vector<std::pair<std::string, mode_t>> folders;
        mode_t fileMode;
        const char *linkFolder;
        bool trusted;
    };
    const Case cases[] = {
        {"a closed file in a closed folder", {{"a", 0755}}, 0755, nullptr, true},
        {"a link to a closed file", {{"a", 0755}}, 0755, "pkg", true},
        {"a link from an open folder to a closed file", {{"a", 0755}}, 0755, "open", true},
        {"a link into a folder open to all", {{"a", 0777}}, 0755, "pkg", false},
        {"a link into a folder open to the group", {{"a", 0775}}, 0755, "pkg", false},
        {"a link below a folder open to all", {{"a", 0777}, {"a/b", 0755}}, 0755, "pkg", false},
        {"a link to a file open to the group", {{"a", 0755}}, 0775, "pkg", false},
        {"a file below a shared folder with the sticky bit", {{"a", 01777}, {"a/b", 0755}}, 0755, nullptr, true},
        {"a file in a folder open to all", {{"a", 0777}}, 0755, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
        for (const auto &[folder, mode] : c.folders) {
            fs::create_directories(dir.file(folder));
            ASSERT_EQ(::chmod(dir.file(folder).c_str(), mode), 0);
        }
        const std::string target = dir.write(c.folders.back().first + "/program", "#!/bin/sh\n");
        ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
        std::string path = target;
        if (c.linkFolder) {
            fs::create_directories(dir.file(c.linkFolder));
            ASSERT_EQ(::chmod(dir.file(c.linkFolder).c_str(), std::string(c.linkFolder) == "open" ? 0777 : 0755), 0);
            path = dir.file(std::string(c.linkFolder) + "/program");
            fs::create_symlink(target, path);
        }
        // The answer is the resolved file, never the link.
        const std::string trusted = RYL::RyPackageFile::trustedPath(path);
        EXPECT_EQ(trusted, c.trusted ? fs::canonical(target).string() : std::string());
    }
    EXPECT_EQ(RYL::RyPackageFile::trustedPath("/nonexistent/program"), std::string());
    EXPECT_EQ(RYL::RyPackageFile::trustedPath(""), std::string());
}
