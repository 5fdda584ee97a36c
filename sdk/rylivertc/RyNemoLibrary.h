#pragma once

#include "nemo/NemoSDK.h"

#include <string>

namespace RYL {

// The video-conference SDK library, opened at run time from the program
// folder. Loading again replaces the kept handle only when the new one
// brings the entry point; close frees the kept handle once.
class RyNemoLibrary
{
public:
    static constexpr const char *kFileName = "libNemoSdk.so";

    enum Result { Loaded, NoLibrary, NoEntry };

    RyNemoLibrary() = default;
    ~RyNemoLibrary();
    RyNemoLibrary(const RyNemoLibrary &) = delete;
    RyNemoLibrary &operator=(const RyNemoLibrary &) = delete;

    // On Loaded, *instance is the SDK; otherwise *error says why.
    Result load(NemoSDK::INemoSDK **instance, std::string *error);
    void close();
    bool isLoaded() const { return m_handle != nullptr; }

private:
    void *m_handle = nullptr;
};

} // namespace RYL
