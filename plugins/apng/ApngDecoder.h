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
//
// open() only checks the chunks: size, frame count, plays and delays are
// known then, and a frame is decoded when frame() first asks for it (with
// the frames before it, which it is composed over), so that a picture whose
// animation never plays costs no decoding.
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

    // Checks the chunks without decoding a frame; false with errorString()
    // on bad input.
    bool open(const QByteArray &data);
    // Parses and decodes everything; false with errorString() on bad input.
    bool decode(const QByteArray &data);
    // Frames of the file (0 before open() or after a failure).
    int frameCount() const { return m_controls.size(); }
    // The composed frame index, decoding the frames up to it that are not
    // yet; null with errorString() when one of them cannot be decoded (the
    // decoder then holds no frames).
    QImage frame(int index);

    QString errorString() const { return m_error; }
    QSize size() const { return m_size; }
    bool isAnimated() const { return m_animated; }
    // Number of plays the file asks for; 0 means endless.
    int numPlays() const { return m_numPlays; }
    // The frames composed so far (all of them after decode()).
    const QVector<QImage> &frames() const { return m_frames; }
    // Every frame's delay, from open() on.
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
    bool composeNext();
    QImage decodeFrame(const QSize &size, const QByteArray &zdata) const;
    bool fail(const QString &message);

    QString m_error;
    QSize m_size;
    QByteArray m_ihdrTail;       // IHDR bytes after width and height
    QByteArray m_sharedChunks;   // PLTE and tRNS, copied into every frame
    int m_decodedPixelBytes = 4; // bytes per pixel of a frame as Qt's PNG reader returns it
    bool m_animated = false;
    int m_numPlays = 0;
    QVector<FrameControl> m_controls;
    QImage m_canvas; // the animation's canvas after the last composed frame
    QVector<QImage> m_frames;
    QVector<int> m_delays;
};

} // namespace apng
