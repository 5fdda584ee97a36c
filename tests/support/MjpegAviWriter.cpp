/*
 * Builds an AVI movie of JPEG pictures in memory and writes it to a file in one go. The pictures
 * are encoded first, because the headers state the frame count and the size of the largest one.
 * The chunks are then nested from the inside out, since each states the size of its finished
 * content.
 */
#include "MjpegAviWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QVector>
#include <QtEndian>

namespace testsupport {

namespace {

void u32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void u16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}

// A chunk: four-character code, little-endian size, data, padded to even.
QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    QByteArray out(fourcc, 4);
    // The size leaves out the padding: 5 bytes of data give a size of 5 and a chunk of 14 bytes (8
    // of header, 5 of data, 1 of padding).
    u32(out, static_cast<quint32>(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray list(const char *type, const QByteArray &content)
{
    // The type code counts as data, so 10 bytes of content give a list size of 14.
    return chunk("LIST", QByteArray(type, 4) + content);
}

QByteArray jpegFrame(const MjpegAviSpec &spec, int frame, const MjpegFramePainter &paint, int quality)
{
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    // The background changes once a second: at 25 frames per second, frame 50 lies in second 2 and
    // gets hue 134. The division needs a rate above zero.
    const int second = frame / spec.framesPerSecond;
    image.fill(QColor::fromHsv((second * 67) % 360, 200, 220));
    QPainter painter(&image);
    // The bar moves one pixel to the right with each frame and starts again at the left edge after
    // width frames.
    painter.fillRect(frame % spec.width, 0, 8, spec.height, Qt::black);
    if (paint)
        paint(painter, frame);
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", quality))
        return QByteArray();
    return bytes;
}

} // namespace

bool writeMjpegAvi(const QString &path, const MjpegAviSpec &spec)
{
    return writeMjpegAvi(path, spec, MjpegFramePainter(), 80);
}

bool writeMjpegAvi(const QString &path, const MjpegAviSpec &spec, const MjpegFramePainter &paint, int quality)
{
    const int frames = spec.seconds * spec.framesPerSecond;
    QVector<QByteArray> jpegs;
    int largest = 0;
    for (int i = 0; i < frames; ++i) {
        QByteArray jpeg = jpegFrame(spec, i, paint, quality);
        if (jpeg.isEmpty())
            return false;
        largest = qMax(largest, jpeg.size());
        jpegs.append(jpeg);
    }

    QByteArray avih;
    // At 25 frames per second this is 40000; other rates are rounded down, as 30 gives 33333.
    u32(avih, static_cast<quint32>(1000000 / spec.framesPerSecond)); // microseconds per frame
    u32(avih, static_cast<quint32>(largest * spec.framesPerSecond)); // max bytes per second
    u32(avih, 0);                                                    // padding granularity
    u32(avih, 0x10);                                                 // AVIF_HASINDEX
    u32(avih, static_cast<quint32>(frames));
    u32(avih, 0); // initial frames
    u32(avih, 1); // streams
    u32(avih, static_cast<quint32>(largest));
    u32(avih, static_cast<quint32>(spec.width));
    u32(avih, static_cast<quint32>(spec.height));
    for (int i = 0; i < 4; ++i)
        u32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    u32(strh, 0);                                          // flags
    u16(strh, 0);                                          // priority
    u16(strh, 0);                                          // language
    u32(strh, 0);                                          // initial frames
    // The rate divided by this scale is the frames per second, so a scale of 1 lets the rate hold
    // them directly.
    u32(strh, 1);                                          // scale
    u32(strh, static_cast<quint32>(spec.framesPerSecond)); // rate: frames per second
    u32(strh, 0);                                          // start
    u32(strh, static_cast<quint32>(frames));
    u32(strh, static_cast<quint32>(largest));
    u32(strh, 0xFFFFFFFFu); // quality: default
    u32(strh, 0);           // sample size: varies
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, static_cast<quint16>(spec.width));
    u16(strh, static_cast<quint16>(spec.height));

    QByteArray strf;
    // The size of this format header itself: 40 bytes, up to and including the four zeros at its
    // end.
    u32(strf, 40);
    u32(strf, static_cast<quint32>(spec.width));
    u32(strf, static_cast<quint32>(spec.height));
    u16(strf, 1);  // planes
    u16(strf, 24); // bits per pixel
    strf.append("MJPG", 4);
    u32(strf, static_cast<quint32>(spec.width * spec.height * 3));
    for (int i = 0; i < 4; ++i)
        u32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    // Index offsets count from the "movi" code of the movie list.
    QByteArray movi;
    QByteArray idx1;
    // The first picture's chunk follows the four bytes of the "movi" code. A picture of 1001 bytes
    // makes a chunk of 1010, so the next one lies at offset 1014, while the index entry keeps the
    // size 1001.
    quint32 offset = 4;
    for (const QByteArray &jpeg : jpegs) {
        const QByteArray c = chunk("00dc", jpeg);
        idx1.append("00dc", 4);
        u32(idx1, 0x10); // AVIIF_KEYFRAME
        u32(idx1, offset);
        u32(idx1, static_cast<quint32>(jpeg.size()));
        movi.append(c);
        offset += static_cast<quint32>(c.size());
    }

    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The 8 bytes are the RIFF code and size. The body has an even length, being four bytes and
    // padded chunks, so no padding byte is added to the count.
    return file.write(chunk("RIFF", body)) == body.size() + 8;
}

} // namespace testsupport
