#pragma once

#include "rylivertc/RyBeautySettings.h"
#include "TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace beautytest {

// A virtual-camera package in a temporary folder: the test companion under
// a program name of its own (so that tests running side by side never end
// each other's programs), its conf and record files, and a free port.
// Programs of the package still running at the end are ended.
class BeautyPackage
{
public:
    enum Companion { Answering, Silent, NotListening, Missing };

    explicit BeautyPackage(Companion companion = Answering);
    ~BeautyPackage();

    RYL::RyBeautySettings settings() const;
    const testsupport::TempDir &dir() const { return m_dir; }
    std::string folder() const { return m_dir.file("pkg"); }
    std::string programPath() const { return folder() + "/" + m_program; }
    const std::string &program() const { return m_program; }
    const std::string &lustra() const { return m_lustra; }
    int port() const { return m_port; }

    // Installs the test companion as the package's "Lustra" program.
    std::string installLustra() const;

    // What the companion recorded, entry by entry.
    std::vector<std::string> entries() const;
    // The recorded commands (entries that are JSON texts).
    std::vector<std::string> commands() const;
    int count(const std::string &prefix) const;
    bool running(const std::string &program) const;

private:
    testsupport::TempDir m_dir;
    std::string m_program;
    std::string m_lustra;
    int m_port = 0;
};

// Polls cond every 10 ms for at most timeoutMs; its last answer.
bool waitFor(const std::function<bool()> &cond, int timeoutMs = 30000);

} // namespace beautytest
