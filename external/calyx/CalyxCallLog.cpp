/*
 * Writes one info line per bridge call, joining the arguments with spaces before they are masked
 * together.
 */
#include "calyx/CalyxCallLog.h"

#include <common/LogMask.h>

#include <QDebug>

namespace calyx {

void logCall(const char *name, const QStringList &args)
{
    qInfo().noquote() << QStringLiteral("CSDKManager::%1").arg(QLatin1String(name))
                      << kwo::LogMask::maskText(args.join(QLatin1Char(' ')));
}

} // namespace calyx
