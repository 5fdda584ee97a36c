#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

namespace apng {

// Reads an animated PNG held in memory: checks its chunks (lengths, CRCs,
// sequence numbers, frame rectangles) and composes its frames with their
// dispose and blend operations. Each frame's image data is decoded by
// wrapping it into a standalone PNG for Qt's own PNG reader. A file without
// animation control reads as one still frame.
class ApngDecoder
{
public:
    // Bounds that keep a hostile file from exhausting memory.
    static constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
    static constexpr int MaxSide = 16384;
    static constexpr int MaxFrames = 4096;
    // Every picture buffer of a decode at its peak: the composed frames, the
    // canvas, and one frame's decoded, converted and saved pixels.
    static constexpr qint64 MaxCanvasBytes = 256LL * 1024 * 1024;
    // Shortest delay between frames that a player waits: a zero delay would
    // redraw as fast as the processor allows.
    static constexpr int MinDelayMs = 20;

    // Parses and decodes everything; false with errorString() on bad input.
    bool decode(const QByteArray &data);

    QString errorString() const { return m_error; }
    QSize size() const { return m_size; }
    bool isAnimated() const { return m_animated; }
    // Number of plays the file asks for; 0 means endless.
    int numPlays() const { return m_numPlays; }
    const QVector<QImage> &frames() const { return m_frames; }
    const QVector<int> &delays() const { return m_delays; }

    static bool hasSignature(const QByteArray &head);

private:
    struct FrameControl
    {
        QRect rect;
        int delayMs = 0;
        int dispose = 0;
        int blend = 0;
        QByteArray data; // concatenated zlib stream of the frame
    };

    bool parse(const QByteArray &data, QVector<FrameControl> &controls, QByteArray &defaultImage, bool &defaultIsFrame);
    bool compose(const QVector<FrameControl> &controls);
    QImage decodeFrame(const QSize &size, const QByteArray &zdata) const;
    bool fail(const QString &message);

    QString m_error;
    QSize m_size;
    QByteArray m_ihdrTail;       // IHDR bytes after width and height
    QByteArray m_sharedChunks;   // PLTE and tRNS, copied into every frame
    int m_decodedPixelBytes = 4; // bytes per pixel of a frame as Qt's PNG reader returns it
    bool m_animated = false;
    int m_numPlays = 0;
    QVector<QImage> m_frames;
    QVector<int> m_delays;
};

} // namespace apng
