#pragma once

// Export macro of the RTC engine library. The library is built with hidden
// visibility; everything marked RYLIVERTC_API is part of its surface.
#if defined(__GNUC__) || defined(__clang__)
#define RYLIVERTC_API __attribute__((visibility("default")))
#else
#define RYLIVERTC_API
#endif
