#pragma once

#include <cstdint>
#include <mutex>

namespace RYL {

// The enter answers a cloud that outlives the engine's sessions still owes:
// it answers every enter once, in the order sent, also after the engine was
// released. The answers owed at a release belong to the ended session and
// reach no handler of the next one.
class RyOwedEnterAnswers
{
public:
    // An enter was sent to the cloud.
    void sent();
    // An answer came: true when it is that of an enter of an ended session.
    bool takeIsEnded();
    // The session ends: the answers still owed are its own. True when some
    // are, so that the engine keeps hearing the cloud until they came.
    bool endSession();

private:
    std::mutex m_lock;
    uint64_t m_owed = 0;
    // The first m_ended of the owed answers are those of ended sessions.
    uint64_t m_ended = 0;
};

} // namespace RYL
