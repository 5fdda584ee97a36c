#pragma once

// Export macro of the SDK session-manager library. The library is built with
// hidden visibility; everything marked RYMANAGER_API is part of its public
// surface.
#if defined(__GNUC__) || defined(__clang__)
#define RYMANAGER_API __attribute__((visibility("default")))
#else
#define RYMANAGER_API
#endif
