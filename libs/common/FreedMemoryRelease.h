#pragma once

class QObject;

namespace kwo {

// Hands the heap's free space back to the system. A pop-up that decodes
// large animations (every frame of each kept while it is open) leaves, once
// it is deleted, megabytes of free space inside the heap, below memory that
// stays in use, which the allocator would otherwise keep for good. Called
// once per such pop-up, never per frame: one release walks the heap.
// Elsewhere than on glibc it does nothing.
class FreedMemoryRelease
{
public:
    // Releases once after object is destroyed, on the next turn of the event
    // loop of the calling thread, when the whole deletion (its children
    // among it) is over.
    static void afterDestroyed(QObject *object);
    // Releases now.
    static void releaseNow();
    // How many releases were made so far (for tests).
    static int releaseCount();
};

} // namespace kwo
