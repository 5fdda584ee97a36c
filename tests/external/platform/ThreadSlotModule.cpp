// A module the threads test loads at run time: a slot of thread-local
// storage of its own, which the loader makes for each thread apart from the
// program's.
namespace {
thread_local char *t_slot = nullptr;
} // namespace

// Puts the block in the calling thread's slot; gives back what was there.
extern "C" __attribute__((visibility("default"))) char *kwoSwapThreadSlot(char *block)
{
    char *const before = t_slot;
    t_slot = block;
    return before;
}
