#pragma once

#include <QString>

// Ends the current user's processes of one program (exact file name, as
// KWOProcessList finds them). Processes of other users are never touched.
class KWOProcesses
{
public:
    // Sends SIGKILL to each of them; the number of processes that got it.
    static int killByName(const QString &name, const QString &procDir = QStringLiteral("/proc"));
};
