// The course-list reply of the school API ("course/v2/all"), as the home
// window takes it: parsed by the program's HTTP operator, then read into the
// course map, the avatar downloads and game preloads, and the course cards.
#include "FuzzApp.h"
#include "SchoolReplyFeed.h"

#include "mainwindow/MainWindow.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

namespace {

MainWindow *homeWindow(SchoolReplyFeed &feed)
{
    // The client's picture and resource folders, below the target's own
    // temporary folder.
    for (const char *prefix : {"resDir", "loginDir", "pictureDir", "officialAccountsDir", "preloadDir"}) {
        const QString folder = FuzzApp::tempDir() + QLatin1Char('/') + QLatin1String(prefix);
        QDir().mkpath(folder);
        QDir::setSearchPaths(QLatin1String(prefix), {folder});
    }
    return new MainWindow(nullptr, &feed); // lives until the process ends
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApp::withoutLeakChecksPerInput(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    static SchoolReplyFeed *feed = new SchoolReplyFeed;
    static MainWindow *window = homeWindow(*feed);
    Q_UNUSED(window)
    feed->feed(QStringLiteral("tav/learning/studentWin/user/course/v2/all"),
               QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
