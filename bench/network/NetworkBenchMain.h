#pragma once

#include <functional>

class IKWONetworkCenter;

// The main of a network benchmark program: the application object, the
// library's log lines formatted and dropped (the client writes them to its
// log file; here they would go to standard error, one per request), the
// network centre owned by an object that ends (with its workers and their
// threads) before the application object. `configure` is called with the
// centre before the benchmarks run. The program's exit code.
int runNetworkBenchmarks(int argc, char **argv, const std::function<void(IKWONetworkCenter *)> &configure = {});
