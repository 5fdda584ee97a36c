/*
 * Compares pictures pixel by pixel, on 32-bit copies so that a row can be read as an array of QRgb
 * whatever format came in.
 */
#include "PictureChange.h"

double changedShare(const QImage &a, const QImage &b)
{
    // Pictures that cannot be compared read as unchanged, and the division below never meets an
    // empty picture. 500 differing pixels in 200 by 100 give 0.025.
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            changed += p[col] != q[col] ? 1 : 0;
    }
    return double(changed) / double(qint64(x.width()) * x.height());
}

bool hasContent(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    // Looking at each fourth pixel of each fourth row takes at most 625 comparisons for 100 by
    // 100.
    for (int row = 0; row < image.height(); row += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < image.width(); col += 4) {
            if (line[col] != first)
                return true;
        }
    }
    return false;
}
