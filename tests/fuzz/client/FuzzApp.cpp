#include "FuzzApp.h"

#include "MessageBoxCloser.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtFatalMsg)
        std::abort();
}

QTemporaryDir *processTempDir()
{
    static QTemporaryDir dir; // removed when the process ends
    return &dir;
}

} // namespace

// Leaks of the system's libraries (not built with the sanitizer), none of
// ours in their reports:
// - the font configuration library keeps its caches unreachable on purpose
//   once Qt has asked it for the fonts;
// - Qt 5.15's JSON parser loses the earlier value of a key that an object
//   names twice (a few hundred bytes per such reply); matched where the
//   whole stack is known, see withoutLeakChecksPerInput.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:QJsonDocument::fromJson\n";
}

void FuzzApp::ensure()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropMessage);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    auto *app = new QApplication(argc, argv); // lives until the process ends
    app->installEventFilter(new MessageBoxCloser(app));
}

void FuzzApp::drain()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FuzzApp::withoutLeakChecksPerInput(int *argc, char ***argv)
{
#ifdef KWO_FUZZ
    static std::vector<char *> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
#else
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
}

QString FuzzApp::tempDir()
{
    return processTempDir()->path();
}
