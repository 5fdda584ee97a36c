/*
 * Builds a throwaway package folder around the test companion and reads back what that companion
 * did. The constructor picks unique program names and a port, then installs the program and its
 * conf file as the chosen companion kind requires. Control reaches the companion through that
 * conf, and its answers come back through the record file, which entries() splits and commands()
 * and count() filter. Programs are looked up and ended by name, so the names must stay unique
 * across processes.
 */
#include "BeautyPackage.h"

#include "ChildProcess.h"

#include "rycommon/private/UtilProgress.h"

#include "../../rycommon/WaitFor.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace beautytest {

namespace {
// Together with the process id this keeps names apart, both between packages of one test program
// and between programs running side by side.
std::atomic<int> g_packages{0};
// Must equal the terminator the companion writes after each entry.
const std::string kEnd = "\n--end--\n";

void installCompanion(const std::string &path)
{
    fs::copy_file(FAKE_BEAUTY_COMPANION, path, fs::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0755);
}
} // namespace

BeautyPackage::BeautyPackage(Companion companion)
{
    const std::string suffix = std::to_string(::getpid()) + "-" + std::to_string(++g_packages);
    m_program = "RyBeautyVCam-" + suffix;
    m_lustra = "Lustra-" + suffix;
    m_port = testsupport::freeLoopbackPort();
    fs::create_directories(folder());
    ::chmod(m_dir.path().c_str(), 0700);
    ::chmod(folder().c_str(), 0755);
    if (companion == Missing)
        return;
    installCompanion(programPath());
    // Without a conf file the companion runs but opens no port, which is what this kind needs.
    if (companion == NotListening)
        return;
    m_dir.write("pkg/" + m_program + ".conf", "port=" + std::to_string(m_port) + "\nrecord=" + m_dir.file("record.txt")
                                                  + (companion == Silent ? "\nsilent=1\n" : "\n"));
}

BeautyPackage::~BeautyPackage()
{
    // Several processes may share a name, so ending is repeated while killProgress returns 0, at
    // most 16 times per name.
    for (const std::string &name : {m_program, m_lustra}) {
        for (int i = 0; i < 16 && RYL::UtilProgress::killProgress(name) == 0; ++i)
            waitFor([&] { return !running(name); }, 1000);
    }
}

RYL::RyBeautySettings BeautyPackage::settings() const
{
    RYL::RyBeautySettings s;
    s.packageDir = folder() + "/";
    s.program = m_program;
    s.lustra = m_lustra;
    s.library = "libVerdil.so";
    s.port = static_cast<unsigned short>(m_port);
    s.videoDeviceRoot = m_dir.file("video4linux");
    return s;
}

std::string BeautyPackage::installLustra() const
{
    const std::string path = folder() + "/" + m_lustra;
    installCompanion(path);
    return path;
}

// Text after the last terminator is dropped, so an entry still being written is not returned half
// finished. A missing terminator altogether gives an empty list.
std::vector<std::string> BeautyPackage::entries() const
{
    const std::string text = testsupport::readFile(m_dir.file("record.txt"));
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t end = text.find(kEnd); end != std::string::npos; end = text.find(kEnd, from)) {
        out.push_back(text.substr(from, end - from));
        from = end + kEnd.size();
    }
    return out;
}

std::vector<std::string> BeautyPackage::commands() const
{
    std::vector<std::string> out;
    for (const std::string &entry : entries())
        if (!entry.empty() && entry[0] == '{')
            out.push_back(entry);
    return out;
}

int BeautyPackage::count(const std::string &prefix) const
{
    int n = 0;
    for (const std::string &entry : entries())
        if (entry.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

bool BeautyPackage::running(const std::string &program) const
{
    return RYL::UtilProgress::judgeProgressExist(program);
}

bool waitFor(const std::function<bool()> &cond, int timeoutMs)
{
    return rycommontest::waitFor(cond, timeoutMs);
}

} // namespace beautytest
