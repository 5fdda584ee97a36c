#pragma once

// Export macro of the signalling library. The library is built with hidden
// visibility; everything marked RYSIGNAL_API is part of its public surface.
#if defined(__GNUC__) || defined(__clang__)
#define RYSIGNAL_API __attribute__((visibility("default")))
#else
#define RYSIGNAL_API
#endif
