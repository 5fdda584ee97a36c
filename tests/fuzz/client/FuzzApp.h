#pragma once

#include <QByteArray>

// The Qt application of a fuzz target: one per process, on the offscreen
// platform, its log lines dropped (a fatal message still aborts), and every
// message box answered as soon as it shows, so that a modal box on a
// failure path costs one pass of its own event loop and never waits.
class FuzzApp
{
public:
    // Makes the application on the first call; later calls do nothing.
    static void ensure();
    // Runs what the last input queued: posted events, then deferred deletes.
    static void drain();
    // The temporary folder of this process (removed at exit).
    static QString tempDir();

    // For targets whose input goes through Qt's JSON parser, called from
    // LLVMFuzzerInitialize: the fuzzer is told not to look for leaks after
    // each input. Qt 5.15's parser loses the earlier value of a key that an
    // object names twice, and Debian's Qt cannot be unwound cheaply enough
    // for a suppression to tell that leak from others. (Such a target also
    // links JsonLeakOptions.cpp: no check at the end either.) Nothing
    // changes in a replay program.
    static void withoutLeakChecksPerInput(int *argc, char ***argv);
};
