// Runs the OpenGL probe once inside a program that has something to lose
// when the probe's child process leaves the wrong way: buffered output, an
// exit handler and a static object with a destructor. Each of these must
// reach the output exactly once, from this process.
//   kwoplatform_probe_output            the probe itself
//   kwoplatform_probe_output FILE       the probe through its answer kept in FILE
#include <platform/KWOOpenGLProbe.h>
#include <platform/KWOOpenGLProbeCache.h>

#include <cstdio>
#include <cstdlib>

namespace {
struct StaticWitness
{
    ~StaticWitness() { std::fputs("static destructor\n", stdout); }
} witness;

void exitHandler()
{
    std::fputs("exit handler\n", stdout);
}
} // namespace

int main(int argc, char **argv)
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::atexit(exitHandler);
    std::fputs("before the probe\n", stdout);
    if (argc > 1) {
        KWOOpenGLProbeCache cache(QString::fromLocal8Bit(argv[1]));
        const KWOOpenGLProbe::Result result = cache.run(argc, argv, 60000);
        std::printf("ran=%d version=%s\n", result.ran ? 1 : 0, result.version.toUtf8().constData());
        std::printf("kept=%d\n", cache.answeredFromFile() ? 1 : 0);
        return 0;
    }
    const KWOOpenGLProbe::Result result = KWOOpenGLProbe::run(argc, argv, 60000);
    std::printf("ran=%d version=%s\n", result.ran ? 1 : 0, result.version.toUtf8().constData());
    return 0;
}
