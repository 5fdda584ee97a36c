/*
 * Decodes a PNG or animated PNG into full-size pictures, one for each frame. open() checks the
 * whole file and collects each frame's rectangle, timing and compressed data without decoding
 * pixels. frame() then decodes on demand: each frame's data is wrapped as a small PNG of its own
 * for Qt's reader and painted on a canvas that carries over from frame to frame, so frames are
 * composed strictly in order and kept. A failure at either stage empties the decoder, including
 * frames composed before it.
 */
#include "apng/ApngDecoder.h"

#include "apng/PngCrc.h"

#include <QPainter>
#include <QtEndian>

namespace apng {

namespace {

// The array also holds a terminating zero, so users pass the length 8 explicitly.
const char Signature[] = "\x89PNG\r\n\x1a\n";

quint32 be32(const char *p)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(p));
}

quint16 be16(const char *p)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(p));
}

// The CRC covers the type and the body but not the length, which is why those two are joined
// first.
void appendChunk(QByteArray &out, const char *type, const QByteArray &body)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(body.size()), length);
    out.append(reinterpret_cast<const char *>(length), 4);
    QByteArray typed(type, 4);
    typed.append(body);
    out.append(typed);
    uchar crc[4];
    qToBigEndian<quint32>(pngCrc32(typed.constData(), typed.size()), crc);
    out.append(reinterpret_cast<const char *>(crc), 4);
}

} // namespace

bool ApngDecoder::hasSignature(const QByteArray &head)
{
    return head.startsWith(QByteArray(Signature, 8));
}

// Returns false so that callers can report and leave in one statement. With the controls cleared,
// frame() gives a null image for any index until the next successful open().
bool ApngDecoder::fail(const QString &message)
{
    m_error = message;
    m_controls.clear();
    m_canvas = QImage();
    m_frames.clear();
    m_delays.clear();
    return false;
}

bool ApngDecoder::open(const QByteArray &data)
{
    m_error.clear();
    m_controls.clear();
    m_canvas = QImage();
    m_frames.clear();
    m_delays.clear();
    QVector<FrameControl> controls;
    QByteArray defaultImage;
    bool defaultIsFrame = false;
    if (!parse(data, controls, defaultImage, defaultIsFrame))
        return false;
    // A still picture becomes an animation of one frame covering the image, so that frame() needs
    // no separate path.
    if (!m_animated) {
        FrameControl still;
        still.rect = QRect(QPoint(0, 0), m_size);
        still.data = defaultImage;
        controls = {still};
    }
    m_controls = controls;
    for (const FrameControl &control : qAsConst(m_controls))
        m_delays.append(control.delayMs);
    return true;
}

// Asking for the last frame composes all those before it, so true means that every frame could be
// decoded.
bool ApngDecoder::decode(const QByteArray &data)
{
    return open(data) && !frame(frameCount() - 1).isNull();
}

QImage ApngDecoder::frame(int index)
{
    if (index < 0 || index >= m_controls.size())
        return QImage();
    // Each frame builds on the canvas left by the one before: asking for frame 5 first composes 0
    // to 5, and asking for frame 2 later just returns the kept picture.
    while (m_frames.size() <= index) {
        if (!composeNext())
            return QImage();
    }
    return m_frames.at(index);
}

bool ApngDecoder::parse(const QByteArray &data, QVector<FrameControl> &controls, QByteArray &defaultImage,
                        bool &defaultIsFrame)
{
    if (data.size() > MaxFileBytes)
        return fail(QStringLiteral("file larger than %1 bytes").arg(MaxFileBytes));
    if (!hasSignature(data))
        return fail(QStringLiteral("not a PNG file"));

    m_animated = false;
    m_numPlays = 0;
    m_ihdrTail.clear();
    m_sharedChunks.clear();
    int declaredFrames = 0;
    quint32 nextSequence = 0;
    bool seenIhdr = false, seenIdat = false, seenFdat = false, seenEnd = false;
    const char *base = data.constData();
    qint64 pos = 8;

    while (!seenEnd) {
        // An empty chunk takes 12 bytes: length, type and CRC. Having at least that many left also
        // keeps the subtraction in the next check from going below zero.
        if (data.size() - pos < 12)
            return fail(QStringLiteral("truncated chunk at byte %1").arg(pos));
        const quint32 length = be32(base + pos);
        if (length > quint32(data.size() - pos - 12))
            return fail(QStringLiteral("chunk length %1 runs past the end of the file").arg(length));
        const QByteArray type(base + pos + 4, 4);
        const char *body = base + pos + 8;
        const quint32 storedCrc = be32(body + length);
        if (pngCrc32(base + pos + 4, int(length) + 4) != storedCrc)
            return fail(QStringLiteral("bad CRC in chunk %1").arg(QString::fromLatin1(type)));
        // The position moves to the next chunk already here; body still points into the current
        // one.
        pos += 12 + length;

        if (!seenIhdr && type != "IHDR")
            return fail(QStringLiteral("first chunk is not IHDR"));

        if (type == "IHDR") {
            if (seenIhdr || length != 13)
                return fail(QStringLiteral("bad IHDR"));
            const quint32 w = be32(body), h = be32(body + 4);
            if (w < 1 || h < 1 || w > quint32(MaxSide) || h > quint32(MaxSide))
                return fail(QStringLiteral("image size %1 x %2 out of bounds").arg(w).arg(h));
            m_size = QSize(int(w), int(h));
            // The five bytes after the width and height, bit depth first, are the same for every
            // frame and are copied unchanged into each rebuilt IHDR.
            m_ihdrTail = QByteArray(body + 8, 5);
            // Sixteen-bit samples come out of Qt's reader at eight bytes a pixel.
            m_decodedPixelBytes = quint8(body[8]) == 16 ? 8 : 4;
            seenIhdr = true;
        } else if (type == "acTL") {
            if (seenIdat || m_animated || length != 8)
                return fail(QStringLiteral("misplaced or bad acTL"));
            const quint32 frames = be32(body);
            if (frames < 1 || frames > quint32(MaxFrames))
                return fail(QStringLiteral("frame count %1 out of bounds").arg(frames));
            declaredFrames = int(frames);
            const quint32 plays = be32(body + 4);
            m_numPlays = plays > quint32(INT_MAX) ? INT_MAX : int(plays);
            m_animated = true;
        } else if (type == "fcTL") {
            if (!m_animated || length != 26)
                return fail(QStringLiteral("fcTL without acTL or of bad length"));
            // Frame controls and frame data share one counter that starts at 0. With the default
            // image as first frame, a file runs fcTL 0, IDAT, fcTL 1, fdAT 2.
            if (be32(body) != nextSequence++)
                return fail(QStringLiteral("frame control out of sequence"));
            if (controls.size() >= declaredFrames)
                return fail(QStringLiteral("more frames than acTL declares"));
            const quint32 w = be32(body + 4), h = be32(body + 8);
            const quint32 x = be32(body + 12), y = be32(body + 16);
            // The offsets are tested first so that the unsigned subtractions cannot wrap. In an
            // image 100 wide, x = 90 leaves 10, so a width of 20 is refused.
            if (w < 1 || h < 1 || x > quint32(m_size.width()) || y > quint32(m_size.height())
                || w > quint32(m_size.width()) - x || h > quint32(m_size.height()) - y)
                return fail(QStringLiteral("frame rectangle outside the image"));
            FrameControl control;
            control.rect = QRect(int(x), int(y), int(w), int(h));
            const int num = be16(body + 20);
            int den = be16(body + 22);
            // A denominator of 0 means hundredths of a second: 5/0 gives 50 ms.
            if (den == 0)
                den = 100;
            // Rounded to the nearest millisecond: 2/3 of a second is (2000 + 1) / 3 = 667.
            control.delayMs = int((qint64(num) * 1000 + den / 2) / den);
            control.dispose = quint8(body[24]);
            control.blend = quint8(body[25]);
            if (control.dispose > 2 || control.blend > 1)
                return fail(QStringLiteral("unknown dispose or blend operation"));
            // A frame control ahead of the first IDAT makes the default image frame 0. Without
            // one, the default image is no part of the animation and its data goes unused.
            if (!seenIdat) {
                if (control.rect != QRect(QPoint(0, 0), m_size))
                    return fail(QStringLiteral("first frame must cover the image"));
                defaultIsFrame = true;
            }
            controls.append(control);
        } else if (type == "IDAT") {
            if (seenFdat)
                return fail(QStringLiteral("IDAT after fdAT"));
            seenIdat = true;
            defaultImage.append(body, int(length));
            // The image data may be split over several IDAT chunks; the pieces are joined in file
            // order.
            if (defaultIsFrame && controls.size() == 1)
                controls[0].data.append(body, int(length));
        } else if (type == "fdAT") {
            if (!m_animated || !seenIdat || length < 4)
                return fail(QStringLiteral("misplaced or bad fdAT"));
            if (be32(body) != nextSequence++)
                return fail(QStringLiteral("frame data out of sequence"));
            // When the default image is frame 0, its pixels come from IDAT, so frame data needs a
            // second frame control first.
            if (controls.isEmpty() || (defaultIsFrame && controls.size() == 1))
                return fail(QStringLiteral("fdAT without its frame control"));
            seenFdat = true;
            // The leading four bytes are the sequence number; the rest is what an IDAT chunk would
            // hold.
            controls.last().data.append(body + 4, int(length) - 4);
        } else if (type == "IEND") {
            seenEnd = true;
        } else if (!seenIdat) {
            // Only the palette and its transparency change how a frame's
            // pixels decode; they go into every frame. Other extra chunks
            // (profiles, texts, ...) are read here once and left out, so
            // that no frame parses them again.
            if (type == "PLTE" || type == "tRNS")
                appendChunk(m_sharedChunks, type.constData(), QByteArray(body, int(length)));
            else if (!(type.at(0) & 0x20))
                return fail(QStringLiteral("unknown critical chunk %1").arg(QString::fromLatin1(type)));
        } else if (!(type.at(0) & 0x20)) {
            // A capital first letter, with bit 0x20 clear, marks a chunk that a reader must
            // understand. Other chunks after the image data are passed over.
            return fail(QStringLiteral("unknown critical chunk %1").arg(QString::fromLatin1(type)));
        }
    }

    if (!seenIdat)
        return fail(QStringLiteral("no image data"));
    if (m_animated) {
        // Too many frames were refused at their frame control, so this catches too few.
        if (controls.size() != declaredFrames)
            return fail(
                QStringLiteral("acTL declares %1 frames, the file holds %2").arg(declaredFrames).arg(controls.size()));
        for (const FrameControl &control : controls) {
            if (control.data.isEmpty())
                return fail(QStringLiteral("frame without image data"));
        }
    }
    // The peak of decoding every frame, counted before anything is allocated: every
    // composed frame, the canvas, and for the largest frame rectangle its
    // decoded pixels, their converted copy and the area saved for dispose.
    const qint64 pixels = qint64(m_size.width()) * m_size.height();
    qint64 peak = pixels * (m_decodedPixelBytes + 4); // a still picture: decoded and converted
    if (m_animated) {
        qint64 largestRect = 0;
        bool savesArea = false;
        for (const FrameControl &control : controls) {
            largestRect = qMax(largestRect, qint64(control.rect.width()) * control.rect.height());
            savesArea = savesArea || control.dispose == 2;
        }
        // Ten frames of 100 x 100 at 4 decoded bytes a pixel: 11 pictures take 440000 bytes, the
        // largest rectangle 80000, and a saved area 40000 more, 560000 in all.
        peak = (qint64(controls.size()) + 1) * pixels * 4 + largestRect * (m_decodedPixelBytes + 4)
               + (savesArea ? largestRect * 4 : 0);
    }
    if (peak > MaxCanvasBytes)
        return fail(QStringLiteral("animation too large to decode"));
    return true;
}

// Builds a complete PNG in memory with the frame's own size in its IHDR. The shared chunks must
// come before IDAT, since a palette is needed to read the pixels. Returns a null image when Qt
// cannot read it or the size differs.
QImage ApngDecoder::decodeFrame(const QSize &size, const QByteArray &zdata) const
{
    QByteArray png(Signature, 8);
    QByteArray ihdr(8, '\0');
    qToBigEndian<quint32>(quint32(size.width()), reinterpret_cast<uchar *>(ihdr.data()));
    qToBigEndian<quint32>(quint32(size.height()), reinterpret_cast<uchar *>(ihdr.data()) + 4);
    ihdr.append(m_ihdrTail);
    appendChunk(png, "IHDR", ihdr);
    png.append(m_sharedChunks);
    appendChunk(png, "IDAT", zdata);
    appendChunk(png, "IEND", QByteArray());
    QImage image;
    if (!image.loadFromData(png, "PNG") || image.size() != size)
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Appends exactly one frame, or fails. The canvas must be as the previous call left it. The
// control reference points into m_controls, which fail() clears, so it must not be used after a
// failure.
bool ApngDecoder::composeNext()
{
    const int i = m_frames.size();
    const FrameControl &control = m_controls.at(i);
    if (!m_animated) {
        // Nothing to compose: the picture is the frame.
        const QImage still = decodeFrame(m_size, control.data);
        if (still.isNull())
            return fail(QStringLiteral("frame 0 cannot be decoded"));
        m_frames.append(still);
        return true;
    }
    if (i == 0) {
        m_canvas = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
        m_canvas.fill(Qt::transparent);
    }
    const QImage frame = decodeFrame(control.rect.size(), control.data);
    if (frame.isNull())
        return fail(QStringLiteral("frame %1 cannot be decoded").arg(i));
    int dispose = control.dispose;
    if (i == 0 && dispose == 2)
        dispose = 1; // nothing earlier to go back to
    // Saved before the frame is painted over it; the other dispose modes need no copy.
    const QImage before = dispose == 2 ? m_canvas.copy(control.rect) : QImage();
    {
        // The block ends this painter before the canvas is copied and a second painter opens on
        // it, as an image takes one active painter at a time.
        QPainter painter(&m_canvas);
        // Blend 0 replaces the rectangle, alpha included; blend 1 lays the frame over what is
        // there.
        painter.setCompositionMode(control.blend == 0 ? QPainter::CompositionMode_Source
                                                      : QPainter::CompositionMode_SourceOver);
        painter.drawImage(control.rect.topLeft(), frame);
    }
    // The picture is kept before the dispose step, which changes the canvas for the next frame and
    // must not show in this one.
    m_frames.append(m_canvas.copy());
    if (m_frames.size() == m_controls.size()) {
        m_canvas = QImage(); // no frame is composed over it any more
        return true;
    }
    QPainter painter(&m_canvas);
    // Source mode makes the transparent fill erase the rectangle; painted over in the default
    // mode, it would change nothing. Dispose 0 leaves the canvas as it is.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (dispose == 1)
        painter.fillRect(control.rect, Qt::transparent);
    else if (dispose == 2)
        painter.drawImage(control.rect.topLeft(), before);
    return true;
}

} // namespace apng
