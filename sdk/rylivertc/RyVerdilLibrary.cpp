/*
 * Loads a library once and publishes one of its functions through an atomic pointer, which
 * setGreenValue() reads without a lock. Callers have to expect null until a load has succeeded.
 */
#include "rylivertc/RyVerdilLibrary.h"

#include "rylivertc/RyEngineLog.h"

#include "rycommon/RyLogParams.h"
#include "rylivertc/RyPackageFile.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace RYL {

namespace {
std::atomic<RyVerdilLibrary::SetGreenValue> g_setGreenValue{nullptr};
std::once_flag g_loaded;
} // namespace

void RyVerdilLibrary::load(const std::string &path)
{
    // A failed attempt uses up the single call as well: a later load() with a good path does
    // nothing.
    std::call_once(g_loaded, [&path] {
        // Loaded by the very path that was checked, never looked up again.
        const std::string checked = RyPackageFile::trustedPath(path);
        if (checked.empty())
            return;
        // RTLD_NOW makes unresolved symbols fail here instead of at the first call; RTLD_LOCAL
        // keeps the library's symbols out of later lookups by others.
        void *handle = ::dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            W(RyLogParams().add("MOD", "beautyManager").add("dlopen", "failed").add("path", path), 4);
            return;
        }
        auto entry = reinterpret_cast<SetGreenValue>(::dlsym(handle, "SetGreenValue"));
        if (entry == nullptr) {
            W(RyLogParams().add("MOD", "beautyManager").add("SetGreenValue", "missing").add("path", path), 4);
            ::dlclose(handle);
            return;
        }
        g_setGreenValue = entry;
    });
}

RyVerdilLibrary::SetGreenValue RyVerdilLibrary::setGreenValue()
{
    return g_setGreenValue.load();
}

} // namespace RYL
