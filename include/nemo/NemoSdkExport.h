#pragma once

// Export macro of the video-conference SDK layer. The library is built with
// hidden visibility; everything marked NEMO_API is part of its surface.
#if defined(__GNUC__) || defined(__clang__)
#define NEMO_API __attribute__((visibility("default")))
#else
#define NEMO_API
#endif
