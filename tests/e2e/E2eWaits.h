#pragma once

// The end-to-end cases' waits, longer on the checking builds and on a
// loaded machine.

#include <functional>

void sleepMs(int ms);

// A time-out scaled for the build and the machine's load.
int scaled(int timeoutMs);

// Polls the condition every stepMs until it holds or the scaled timeoutMs
// has passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int stepMs = 250);
