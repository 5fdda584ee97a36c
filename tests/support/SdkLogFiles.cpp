#include "SdkLogFiles.h"

#include "TempDir.h"

#include "rycommon/IRyCommonLog.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

bool startSdkLog(const std::string &folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    RYL::IRyCommonLog *log = getRyCommonLogInstance();
    log->release();
    log->setSubFolder("");
    log->setLogPath(folder.c_str());
    return log->init();
}

std::string sdkLogText(const std::string &folder)
{
    std::string text;
    std::error_code ec;
    for (const auto &entry : fs::recursive_directory_iterator(folder, ec))
        // Every line is in the file of its own level and in the files of the
        // levels below it: the information file holds each line once.
        if (entry.is_regular_file() && entry.path().extension() == ".txt"
            && entry.path().filename().string().find(".log.INFO.") != std::string::npos)
            text += readFile(entry.path().string());
    return text;
}

std::vector<std::string> sdkLogLines(const std::string &folder, const std::vector<std::string> &parts)
{
    std::vector<std::string> lines;
    std::istringstream in(sdkLogText(folder));
    std::string line;
    while (std::getline(in, line)) {
        bool all = true;
        for (const auto &part : parts)
            all = all && line.find(part) != std::string::npos;
        if (all)
            lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport
