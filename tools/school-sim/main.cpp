// school-sim: the local school server for tests and the demo run.
//
//   school-sim [--host 127.0.0.1] [--port N] [--data DIR]... [--files DIR] [--probe-port N] [--secrets FILE]
//             [--control-token-file FILE] [--client-token-file FILE]

#include "school-sim/SchoolSimServer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

// The caller picks the stream: help that was asked for goes to standard output, while the text
// after an unknown argument goes to standard error.
void usage(std::ostream &out)
{
    out << "usage: school-sim [--host HOST] [--port N] [--data DIR]... [--files DIR] [--probe-port N] [--secrets FILE]\n"
           "                  [--control-token-file FILE] [--client-token-file FILE]\n"
           "  --host HOST  address to listen on (default 127.0.0.1)\n"
           "  --port N     port to listen on, 0 for any free port (default 8600)\n"
           "  --data DIR   folder of route files (*.json); repeat it, later folders win\n"
           "  --files DIR  folder served under /files/ with byte ranges\n"
           "  --probe-port N  also listen on N (0: a free port) for the on-line probe\n"
           "  --secrets FILE  JSON object of the run's secrets, named in routes as {{SECRET:name}}\n"
           "  --control-token-file FILE  the control paths (/__sim/...) ask for the token in the\n"
           "                 file's first line, in the header X-Sim-Token\n"
           "  --client-token-file FILE  requests under /TOKEN/ (the file's first line) are served\n"
           "                 without it and alone reach the routes marked \"private\"\n";
}

// Takes plain decimal digits from 0 to 65535, without sign or spaces. The limit of five digits
// keeps std::stoi within int, so it cannot throw: 70000 is converted and then refused by the range
// check. By then port is already overwritten, so a caller must not use it after false.
bool parsePort(const std::string &text, int &port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(text);
    return port <= 65535;
}

// Fills options from the arguments; returns -1 to go on, else an exit code.
int parseArguments(int argc, char **argv, schoolsim::SchoolSimServer::Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        // Names are checked before the value is looked for, so a mistyped last argument is
        // reported as unknown and not as lacking a value. The final else below relies on this
        // list: a name added here without a branch of its own would set filesDir.
        if (arg != "--host" && arg != "--port" && arg != "--data" && arg != "--files" && arg != "--probe-port"
            && arg != "--secrets" && arg != "--control-token-file" && arg != "--client-token-file") {
            std::cerr << "school-sim: unknown argument " << arg << "\n";
            usage(std::cerr);
            return 2;
        }
        if (i + 1 >= argc) {
            std::cerr << "school-sim: " << arg << " needs a value\n";
            return 2;
        }
        // The next argument is taken whatever it looks like: "--host --port" makes "--port" the
        // host. Moving i on keeps the value from being read as an option.
        const std::string value = argv[++i];
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            if (!parsePort(value, options.port)) {
                std::cerr << "school-sim: invalid port " << value << "\n";
                return 2;
            }
        } else if (arg == "--probe-port") {
            if (!parsePort(value, options.probePort)) {
                std::cerr << "school-sim: invalid probe port " << value << "\n";
                return 2;
            }
        } else if (arg == "--control-token-file") {
            options.controlTokenFile = value;
        } else if (arg == "--client-token-file") {
            options.clientTokenFile = value;
        } else if (arg == "--secrets") {
            options.secretsFile = value;
        } else if (arg == "--data") {
            // Folders add up in the order given; for the other options a repeated one replaces the
            // earlier value.
            options.dataDirs.push_back(value);
        } else {
            options.filesDir = value;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    schoolsim::SchoolSimServer::Options options;
    const int parsed = parseArguments(argc, argv, options);
    if (parsed >= 0)
        return parsed;

    // SIGINT and SIGTERM are taken by this thread alone (sigwait below); the
    // mask is inherited by every thread started from here on.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server is built, so that its threads inherit the mask. A signal that
    // comes during the start stays pending and is picked up by the first sigtimedwait below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    schoolsim::SchoolSimServer server(options);
    std::string error;
    if (!server.start(error)) {
        std::cerr << "school-sim: " << error << std::endl;
        return 1;
    }

    // Written by the serving thread and read by this one, hence atomic. served is stored before
    // finished, so whoever sees finished set also sees the final result of run().
    std::atomic<bool> served{false};
    std::atomic<bool> finished{false};
    std::thread serving([&] {
        served = server.run();
        finished = true;
    });
    // std::endl flushes, so a program reading this output through a pipe gets the line at once.
    std::cout << "school-sim listening on " << server.host() << ":" << server.port() << std::endl;
    std::cout << "school-sim websocket on " << server.host() << ":" << server.websocketPort() << std::endl;
    if (server.probePort() > 0)
        std::cout << "school-sim probe on " << server.host() << ":" << server.probePort() << std::endl;

    // sigtimedwait returns the signal's number, or -1 when the 200 ms pass without one. The short
    // wait lets the loop also notice, within that time, that the server has ended by itself.
    const timespec poll{0, 200 * 1000 * 1000};
    bool signalled = false;
    while (!finished && !signalled)
        signalled = sigtimedwait(&stopSignals, nullptr, &poll) > 0;
    server.stop();

    // Idle keep-alive connections may hold their workers a few seconds more;
    // the process ends without waiting for them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above ends on finished or on a signal, so a server still running here was stopped
    // by a signal, and 0 is the right exit code. Returning from main instead would destroy a
    // joinable std::thread, which calls std::terminate; _Exit runs no destructors.
    if (!finished) {
        std::cerr.flush();
        std::_Exit(0);
    }
    serving.join();
    // Without a signal, the end counts as good only if run() returned true; after a signal its
    // result does not matter.
    if (!signalled && !served) {
        std::cerr << "school-sim: the server stopped unexpectedly" << std::endl;
        return 1;
    }
    return 0;
}
