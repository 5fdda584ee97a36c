#pragma once

#include <QString>

// Whether a file on disk is a picture the client may show: a readable image
// of at most maxBytes whose sides are at most maxSide pixels.
class PictureFile
{
public:
    static bool isUsable(const QString &path, qint64 maxBytes, int maxSide);
};
