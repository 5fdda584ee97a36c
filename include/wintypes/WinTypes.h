#pragma once

// The few window-system types of the RTC interfaces, as plain values on
// this platform. Shared by every header that names them.
#ifndef KWO_WIN_TYPES_DEFINED
#define KWO_WIN_TYPES_DEFINED
typedef void *HWND;
struct SIZE
{
    long cx = 0;
    long cy = 0;
};
struct RECT
{
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};
#endif
