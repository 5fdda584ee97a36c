#pragma once

// Export macro of the SDK common library. The library is built with hidden
// visibility; everything marked RYCOMMON_API is part of its public surface.
#if defined(__GNUC__) || defined(__clang__)
#define RYCOMMON_API __attribute__((visibility("default")))
#else
#define RYCOMMON_API
#endif
