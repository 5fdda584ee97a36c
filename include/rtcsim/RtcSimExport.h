#pragma once

// Export macro of the simulated-room core. The library is built with hidden
// visibility; everything marked RTCSIM_API is part of its surface.
#if defined(__GNUC__) || defined(__clang__)
#define RTCSIM_API __attribute__((visibility("default")))
#else
#define RTCSIM_API
#endif
