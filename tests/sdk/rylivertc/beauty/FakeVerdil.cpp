// Plays the virtual camera's green-screen library in tests: every call of
// SetGreenValue appends "index value" as a line to "SetGreenValue.txt" in
// the library's own folder.

#include <dlfcn.h>

#include <fstream>
#include <string>

extern "C" __attribute__((visibility("default"))) int SetGreenValue(int index, int value)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&SetGreenValue), &info) == 0 || info.dli_fname == nullptr)
        return -1;
    std::string folder = info.dli_fname;
    folder.erase(folder.rfind('/') + 1);
    std::ofstream out(folder + "SetGreenValue.txt", std::ios::app);
    out << index << ' ' << value << '\n';
    return 0;
}
