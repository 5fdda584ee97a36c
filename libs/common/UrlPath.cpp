/*
 * Joins a host and a path by cutting the slashes at the seam from both sides and putting one back.
 */
#include "common/UrlPath.h"

namespace kwo {

QString UrlPath::join(const QString &host, const QString &path)
{
    if (path.isEmpty())
        return host;
    int end = host.size();
    while (end > 0 && host.at(end - 1) == QLatin1Char('/'))
        --end;
    int start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    return host.left(end) + QLatin1Char('/') + path.mid(start);
}

} // namespace kwo
