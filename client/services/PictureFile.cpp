/*
 * Judges a picture by its file size, format and pixel size without decoding it.
 */
#include "services/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSize>

bool PictureFile::isUsable(const QString &path, qint64 maxBytes, int maxSide)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || info.size() > maxBytes)
        return false;
    // Only the header is read here.
    QImageReader reader(path);
    // Invalid when the format cannot tell its size in advance; such a file is refused.
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && size.width() <= maxSide && size.height() <= maxSide;
}
