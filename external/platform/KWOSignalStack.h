#pragma once

// An alternate signal stack for every thread of the program, so that the
// handler of a fatal signal still runs on a thread that has used up its own
// stack. A thread that the program starts gets one at its start (the
// program's thread creation passes through this library), and gives it
// back when it ends; a thread that has one already keeps its own.
class KWOSignalStack
{
public:
    static constexpr unsigned long kSize = 64 * 1024;

    // Gives the calling thread a stack unless it has one; false when none
    // could be made.
    static bool giveThisThread();
};
