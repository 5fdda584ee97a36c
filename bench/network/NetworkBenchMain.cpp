/*
 * Runs the registered benchmarks inside a Qt application and returns 1 when an argument is left
 * over that the benchmark library does not know, else 0.
 */
#include "NetworkBenchMain.h"

#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int runNetworkBenchmarks(int argc, char **argv, const std::function<void(IKWONetworkCenter *)> &configure)
{
    QCoreApplication app(argc, argv);
    // Installed before the centre is made, so that messages from its start are dropped too.
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        QObject owner;
        IKWONetworkCenter *centre = KWONetworkCenter::getInstance(&owner);
        if (configure)
            configure(centre);
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
