// The crash dot across two runs of a client-side program placed in a
// program folder of its own (version.ini and et.json beside it):
//   kwoshell_crash_dot crash   sets the run's properties and crashes;
//   kwoshell_crash_dot send    sends what the crashed run stored, then
//                              waits until the upload has left.
#include "shell/DotbookHolder.h"
#include "shell/KWOCrashDot.h"
#include "shell/KWOProgramObjects.h"

#include <platform/KWOCrashHandler.h>
#include <dotbook/Dotbook.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString dumpDir = QCoreApplication::applicationDirPath() + QStringLiteral("/dump");
    if (std::strcmp(argv[1], "crash") == 0) {
        KWOCrashHandler::install(dumpDir, QStringLiteral("棠溪课堂"));
        KWOCrashDot dot;
        // Properties set after the dot exists are part of it all the same.
        app.setProperty("studentName", QStringLiteral("林小溪"));
        app.setProperty("qvzStudentId", QStringLiteral("30001"));
        app.setProperty("liveCartoonMode", 1);
        volatile int *nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    DotbookHolder *holder = KWOProgramObjects::dotbookHolder();
    holder->create();
    ETPublicParam param;
    param.rpad = 1;
    param.channelType = 1;
    param.os = QStringLiteral("windows");
    param.pd = QStringLiteral("tBnqRu");
    holder->SetPublicParam(param);
    const bool sent = KWOCrashDot::sendPending(dumpDir);
    std::printf("sent %d\n", sent ? 1 : 0);
    std::fflush(stdout);
    QTimer::singleShot(3000, &app, &QCoreApplication::quit);
    return app.exec();
}
