#pragma once

#include <QString>

namespace kwo {

// Page addresses made of a host from the settings and a path of the client.
class UrlPath
{
public:
    // host and path with one slash between them, however many either side
    // brings ("http://a/" + "/ranking" is "http://a/ranking"); an empty path
    // gives the host as it is.
    static QString join(const QString &host, const QString &path);
};

} // namespace kwo
