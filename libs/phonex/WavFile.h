#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

namespace phonex {

// The 44-byte header of a PCM WAV file, and the reading of one.
class WavFile
{
public:
    static QByteArray header(const QAudioFormat &format, qint64 dataBytes);
    // Signed 16-bit little-endian PCM.
    static QAudioFormat pcm16(int sampleRate, int channels);

    // Reads the format and where the samples lie; only 16-bit PCM is taken.
    // `error` tells why a file is refused.
    struct Layout
    {
        QAudioFormat format;
        qint64 dataOffset = 0;
        qint64 dataBytes = 0;
    };
    static bool read(const QString &path, Layout *layout, QString *error);
};

} // namespace phonex
