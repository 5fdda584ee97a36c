// Twenty entries with long names: refused ones (longer than a path may be)
// and deep ones that unpack, at growing name lengths.
#include <cinch/Cinch.h>

#include "TempDir.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

void writeZip(const QString &path, int entries, const QString &name)
{
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    for (int i = 0; i < entries; ++i) {
        QuaZipFile out(&zip);
        // The index in front keeps the names apart: with the name "a/a/f" the entries are 0/a/a/f,
        // 1/a/a/f and so on.
        out.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::number(i) + QLatin1Char('/') + name));
        out.write("x");
        out.close();
    }
    // Closing writes the zip's central directory, without which a reader finds no entries.
    zip.close();
}

void BM_LongNamesRefused(benchmark::State &state)
{
    testsupport::TempDir dir;
    const QString zip = QString::fromStdString(dir.file("long.zip"));
    // At 3000 repeats a name is about 6,000 characters, at 30000 about 60,000, still under the
    // 65,535 bytes a zip entry's name can have.
    writeZip(zip, 20, QString("a/").repeated(int(state.range(0))) + "f");
    const QString dest = QString::fromStdString(dir.file("out"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Cinch::getInstance()->startExtract(zip, dest, "zip"));
}
BENCHMARK(BM_LongNamesRefused)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_DeepNamesUnpacked(benchmark::State &state)
{
    testsupport::TempDir dir;
    const QString zip = QString::fromStdString(dir.file("deep.zip"));
    writeZip(zip, 20, QString("d/").repeated(int(state.range(0))) + "f");
    const QString dest = QString::fromStdString(dir.file("out"));
    for (auto _ : state) {
        // Clears the previous iteration's output, so that each run creates its folders and files
        // again; the removal falls inside the measured time.
        QDir(dest).removeRecursively();
        benchmark::DoNotOptimize(Cinch::getInstance()->startExtract(zip, dest, "zip"));
    }
}
BENCHMARK(BM_DeepNamesUnpacked)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
