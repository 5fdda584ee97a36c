/*
 * Builds a runnable program folder in steps that each stop at the first failure, with the reason
 * left in the caller's error text. The executable is copied first, then the build folder's other
 * entries are linked, and last the settings are written as real files. The list of own names ties
 * these steps together: what is copied or written here must be on it, so that no link takes its
 * place.
 */
#include "StartupProgramFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

bool copyFile(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out)
        return false;
    // An empty source puts the output stream in a failed state, so copying an empty file returns
    // false.
    out << in.rdbuf();
    // Closed before the check, so that an error in the final flush is seen too.
    out.close();
    return bool(out) && chmod(to.c_str(), 0700) == 0;
}

bool writeFile(const std::string &path, const std::string &text, bool append)
{
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    out << text;
    out.close();
    return bool(out);
}

// A file that cannot be opened reads as empty text, not as an error.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A link under one of these names would let a later write go through it into the build folder.
bool isOwnFile(const std::string &name)
{
    // What run.sh gives the program folder of its own, or what the client
    // writes there.
    for (const char *own : {"KWOStudent", "version.ini", "RyCommon.ini", "et.json", "log", "dump", "resDir",
                            "preloadDir", "pictureDir", ".", ".."}) {
        if (name == own)
            return true;
    }
    return false;
}

} // namespace

bool StartupProgramFolder::make(const std::string &root, const std::string &buildBin, const std::string &baseUrl,
                                int probePort, int websocketPort, std::string *error)
{
    const std::string program = root + "/program";
    // Fails when the folder exists already, so each root serves for one call.
    if (mkdir(program.c_str(), 0700) != 0) {
        *error = "cannot make " + program;
        return false;
    }
    if (!copyFile(buildBin + "/KWOStudent", program + "/KWOStudent")) {
        *error = "cannot copy KWOStudent from " + buildBin;
        return false;
    }
    DIR *dir = opendir(buildBin.c_str());
    if (!dir) {
        *error = "cannot read " + buildBin;
        return false;
    }
    while (dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isOwnFile(name))
            continue;
        // The link holds buildBin as given; a relative path would be resolved from the program
        // folder, not the working directory.
        if (symlink((buildBin + "/" + name).c_str(), (program + "/" + name).c_str()) != 0) {
            closedir(dir);
            *error = "cannot link " + name;
            return false;
        }
    }
    closedir(dir);

    std::ostringstream hosts;
    // The leading newline keeps the section header off an unfinished last line of the shipped
    // file.
    hosts << "\n[Host]\n";
    // These hosts end in a slash and the next group's do not, so baseUrl must come without one.
    for (const char *key : {"cloudHost", "exerciseHost", "collectorHost", "configHost", "resHost"})
        hosts << key << "=" << baseUrl << "/\n";
    for (const char *key :
         {"passportHost", "refreshTokenHost", "adminHost", "teachingHost", "accountHost", "webHost", "storageHost"})
        hosts << key << "=" << baseUrl << "\n";
    hosts << "probeHost=127.0.0.1\nprobePort=" << probePort << "\n";
    hosts << "websocketHost=ws://127.0.0.1:" << websocketPort << "\n";
    hosts << "\n[Version]\nappVersion=3.1.0\nbusinessName=KWO\n";
    const std::string ini = program + "/version.ini";
    // The first write empties the file and the second appends, so their order matters.
    if (!writeFile(ini, readFile(buildBin + "/version.ini"), false) || !writeFile(ini, hosts.str(), true)
        || !writeFile(program + "/RyCommon.ini", "[Profile]\nHost=" + baseUrl + "\n", false)
        || !writeFile(program + "/et.json", "{\"points\":[]}\n", false)) {
        *error = "cannot write the program's settings";
        return false;
    }
    return true;
}
