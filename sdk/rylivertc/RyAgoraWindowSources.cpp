/*
 * Lists the shareable windows by handing the top-level windows one by one to a filter that gets
 * its state as a single integer. That integer is the address of an Enumeration on the stack of
 * enumerate(), so it is valid only while the loop runs.
 */
#include "rylivertc/RyAgoraWindowSources.h"

#include "platform/KWOWindowSystem.h"

namespace RYL {

namespace {

struct Enumeration
{
    KWOWindowSystem *windows;
    std::map<int, RyScreenCaptureSourceInfo> *table;
};

} // namespace

std::map<int, RyScreenCaptureSourceInfo> RyAgoraWindowSources::enumerate()
{
    std::map<int, RyScreenCaptureSourceInfo> table;
    KWOWindowSystem windows;
    Enumeration enumeration{&windows, &table};
    for (void *window : windows.topLevelWindows())
        if (!enumWindowSource(window, reinterpret_cast<intptr_t>(&enumeration)))
            break;
    return table;
}

bool RyAgoraWindowSources::enumWindowSource(HWND window, intptr_t value)
{
    auto *enumeration = reinterpret_cast<Enumeration *>(value);
    KWOWindowSystem &windows = *enumeration->windows;
    if (windows.parent(window) || !windows.isVisible(window))
        return true;
    char title[100];
    if (windows.text(window, title, sizeof title) <= 0)
        return true;
    RyScreenCaptureSourceInfo source;
    source.type = 0;
    source.sourceId = window;
    source.sourceName = title;
    // The table's size is the next free key, and skipped windows take none: if five windows are
    // visited and two skipped, the keys are 0, 1, 2.
    const int index = static_cast<int>(enumeration->table->size());
    (*enumeration->table)[index] = source;
    return true;
}

} // namespace RYL
