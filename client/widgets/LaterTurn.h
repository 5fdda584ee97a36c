#pragma once

#include <functional>
#include <vector>

class QObject;

// Runs a step of a long piece of work on a later turn of the event loop,
// after the timers and input already due: a timer of 1 ms, not a queued
// call, which the loop would run before them, nor a zero-interval timer,
// which the loop's round of timers that starts it may fire in that same
// round. A piece of work made of such steps leaves the GUI thread free
// between its steps.
class LaterTurn
{
public:
    // step runs once, unless context ends first (the timer is its child).
    static void run(QObject *context, std::function<void()> step);
    // Runs the steps in their order, each on a turn of its own.
    static void runEach(QObject *context, std::vector<std::function<void()>> steps);
};
