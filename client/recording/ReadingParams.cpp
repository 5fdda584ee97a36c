/*
 * Turns a topic's loosely typed values into recorder numbers; unusable input gives a fixed result
 * instead of an error.
 */
#include "recording/ReadingParams.h"

#include <common/WholeNumber.h>

#include <QVariant>

#include <limits>

int ReadingParams::coreType(const QVariant &topicSubType)
{
    const std::optional<qint64> kind = kwo::WholeNumber::of(topicSubType, 1, std::numeric_limits<int>::max());
    return kind ? int(*kind) - 1 : -1;
}

quint32 ReadingParams::durationMs(const QVariant &followTime)
{
    bool ok = false;
    const double seconds = followTime.toDouble(&ok);
    // NaN fails the comparison.
    if (!ok || !(seconds > 0))
        return 0;
    // Capped before the conversion: 2.5 gives 2500, 900 gives 600000.
    return quint32(qMin(seconds, double(kMaxFollowSeconds)) * 1000);
}
