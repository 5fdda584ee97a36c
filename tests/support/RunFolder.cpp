/*
 * Reads and replaces the small files of a run folder, and asks /proc whether a pid found there
 * still runs.
 */
#include "RunFolder.h"

#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

std::string RunFolder::text(const std::string &name) const
{
    const std::string content = readFile(file(name));
    return content.substr(0, content.find('\n'));
}

long RunFolder::number(const std::string &name) const
{
    const std::string value = text(name);
    // Digits only, nine at most, so the value fits an int: "12 " and "-5" both give -1.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9)
        return -1;
    return std::strtol(value.c_str(), nullptr, 10);
}

bool RunFolder::write(const std::string &name, const std::string &content) const
{
    const std::string target = file(name);
    const std::string temporary = target + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            return false;
    }
    // Renaming within one folder replaces the target in one step, so no reader meets half a file.
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

bool processRuns(pid_t pid)
{
    if (pid <= 0)
        return false;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold ')': in "7 (a) b) S 1" only the last one precedes
    // the state.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

} // namespace testsupport
