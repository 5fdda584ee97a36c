/*
 * Keeps running totals of video and audio frames as separate atomics, so threads can count without
 * a lock and read a copy through snapshot().
 */
#pragma once

#include "rtcsim/RtcSimTypes.h"

#include <atomic>

namespace rtcsim {

// Frame and audio counts, safe to bump from any thread.
struct CounterSet
{
    std::atomic<uint64_t> videoSent{0};
    std::atomic<uint64_t> videoDelivered{0};
    std::atomic<uint64_t> videoLost{0};
    std::atomic<uint64_t> audioSent{0};
    std::atomic<uint64_t> audioDelivered{0};

    // The totals are read one after another, so a copy taken while media runs can show one more
    // delivered than sent.
    Counters snapshot() const
    {
        Counters c;
        c.videoSent = videoSent;
        c.videoDelivered = videoDelivered;
        c.videoLost = videoLost;
        c.audioSent = audioSent;
        c.audioDelivered = audioDelivered;
        return c;
    }
    void clear() { videoSent = videoDelivered = videoLost = audioSent = audioDelivered = 0; }
};

} // namespace rtcsim
