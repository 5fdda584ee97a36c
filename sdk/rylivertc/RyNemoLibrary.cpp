/*
 * Opens the SDK library from the program folder, looks up its entry function and keeps the handle
 * until close or destruction.
 */
#include "rylivertc/RyNemoLibrary.h"

#include "rycommon/RyCommonConfig.h"

#include <dlfcn.h>

namespace RYL {

namespace {

std::string lastError()
{
    const char *error = dlerror();
    return error ? error : "";
}

} // namespace

RyNemoLibrary::~RyNemoLibrary()
{
    close();
}

RyNemoLibrary::Result RyNemoLibrary::load(NemoSDK::INemoSDK **instance, std::string *error)
{
    const std::string path = RyCommonConfig::programDir() + kFileName;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = lastError();
        return NoLibrary;
    }
    using Entry = NemoSDK::INemoSDK *(*)();
    // Clears any older error, so that lastError() tells of this dlsym alone.
    dlerror();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "getNemoSdkInstance"));
    if (!entry) {
        *error = lastError();
        dlclose(handle);
        return NoEntry;
    }
    // The old handle goes only now; dlopen counts references, so loading the same file again keeps
    // it mapped.
    close();
    m_handle = handle;
    *instance = entry();
    return Loaded;
}

void RyNemoLibrary::close()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace RYL
