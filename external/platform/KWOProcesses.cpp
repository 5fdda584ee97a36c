/*
 * Signals the pids KWOProcessList::processIds finds, which exclude the caller; a failed kill is
 * not counted.
 */
#include "platform/KWOProcesses.h"

#include "platform/KWOProcessList.h"

#include <csignal>
#include <sys/types.h>

int KWOProcesses::killByName(const QString &name, const QString &procDir)
{
    int count = 0;
    for (qint64 pid : KWOProcessList::processIds(name, procDir)) {
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            ++count;
    }
    return count;
}
