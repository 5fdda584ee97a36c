/*
 * Builds an animated PNG in memory: Qt encodes each frame as a complete PNG, encode() takes the
 * compressed data out of it, and write() wraps that data in the animation's chunks through
 * appendChunk(). An empty frame list or a failed encoding gives an empty array, which writeFile()
 * turns into false.
 */
#include "apng/ApngWriter.h"

#include "apng/PngCrc.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace apng {

namespace {

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(out.data()));
    return out;
}

QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    qToBigEndian<quint16>(value, reinterpret_cast<uchar *>(out.data()));
    return out;
}

// The length counts the body alone, while the CRC covers type and body. The 8-byte body of acTL
// thus gets length 8, a CRC over 12 bytes, and takes 20 bytes in the file.
void appendChunk(QByteArray &out, const char *type, const QByteArray &body)
{
    out.append(be32(quint32(body.size())));
    QByteArray typed(type, 4);
    typed.append(body);
    out.append(typed);
    out.append(be32(pngCrc32(typed.constData(), typed.size())));
}

// Image data (the joined IDAT payloads) and IHDR of an image written by Qt.
bool encode(const QImage &image, QByteArray *ihdr, QByteArray *idat)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // One pixel format for all frames, because the file has a single IHDR that must describe the
    // data of each.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        return false;
    // Skips the signature. Each chunk has 12 bytes around its body (length, type, CRC), so the
    // 13-byte IHDR at 8 is followed by the next chunk at 33.
    int pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(png.constData() + pos));
        const QByteArray type = png.mid(pos + 4, 4);
        const QByteArray body = png.mid(pos + 8, int(length));
        if (type == "IHDR")
            *ihdr = body;
        else if (type == "IDAT")
            idat->append(body);
        pos += 12 + int(length);
    }
    return !ihdr->isEmpty() && !idat->isEmpty();
}

} // namespace

QByteArray ApngWriter::write(const QSize &canvas, const QVector<ApngFrame> &frames, int numPlays)
{
    if (frames.isEmpty())
        return QByteArray();
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr, idat;
    if (!encode(frames.first().image, &ihdr, &idat))
        return QByteArray();
    QByteArray header = be32(quint32(canvas.width())) + be32(quint32(canvas.height()));
    // Keeps the five IHDR bytes after width and height (depth, colour type, compression, filter,
    // interlace).
    header.append(ihdr.mid(8));
    appendChunk(out, "IHDR", header);
    appendChunk(out, "acTL", be32(quint32(frames.size())) + be32(quint32(numPlays)));

    // fcTL and fdAT share one count, and IDAT carries no number: three frames give fcTL 0, IDAT,
    // fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    quint32 sequence = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const ApngFrame &frame = frames[i];
        QByteArray control = be32(sequence++);
        control += be32(quint32(frame.image.width())) + be32(quint32(frame.image.height()));
        control += be32(quint32(frame.offset.x())) + be32(quint32(frame.offset.y()));
        control += be16(quint16(frame.delayNum)) + be16(quint16(frame.delayDen));
        control.append(char(frame.dispose));
        control.append(char(frame.blend));
        appendChunk(out, "fcTL", control);
        if (i == 0) {
            appendChunk(out, "IDAT", idat);
            continue;
        }
        // Fresh for each frame, since encode() appends to the data it is given. The header goes
        // unused: the frame's size is already in its fcTL.
        QByteArray frameHeader, frameData;
        if (!encode(frame.image, &frameHeader, &frameData))
            return QByteArray();
        appendChunk(out, "fdAT", be32(sequence++) + frameData);
    }
    appendChunk(out, "IEND", QByteArray());
    return out;
}

bool ApngWriter::writeFile(const QString &path, const QSize &canvas, const QVector<ApngFrame> &frames, int numPlays)
{
    const QByteArray data = write(canvas, frames, numPlays);
    QFile file(path);
    // The data is tested before the file is opened, as opening for writing would empty an existing
    // file.
    return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace apng
