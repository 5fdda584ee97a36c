/*
 * Builds the header that precedes raw PCM samples, and finds the samples in an existing WAV file.
 * Reading walks the chunks in file order, so the format chunk has to come before the data chunk,
 * and the walk ends at the first data chunk. The caller gets a format, an offset and a length, and
 * reads the samples from the file itself.
 */
#include "phonex/WavFile.h"

#include <QFile>
#include <QtEndian>

namespace phonex {

namespace {
void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
} // namespace

QAudioFormat WavFile::pcm16(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

QByteArray WavFile::header(const QAudioFormat &format, qint64 dataBytes)
{
    const quint32 size = static_cast<quint32>(dataBytes);
    const quint32 channels = static_cast<quint32>(format.channelCount());
    const quint32 bits = static_cast<quint32>(format.sampleSize());
    const quint32 rate = static_cast<quint32>(format.sampleRate());
    QByteArray out;
    out += "RIFF";
    // The RIFF size counts what follows its own field: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the head of the data chunk, then the samples.
    put32(out, size + 36);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<quint16>(channels));
    put32(out, rate);
    // Bytes per second, then bytes per frame: 16000 Hz, mono, 16 bits gives 32000 and 2.
    put32(out, rate * channels * bits / 8);
    put16(out, static_cast<quint16>(channels * bits / 8));
    put16(out, static_cast<quint16>(bits));
    out += "data";
    put32(out, size);
    return out;
}

// When this returns false, layout may already hold a format, from a file with a good format chunk
// but no samples. When it returns true, error is left untouched.
bool WavFile::read(const QString &path, Layout *layout, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the file");
        return false;
    }
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("not a WAV file");
        return false;
    }
    bool haveFormat = false;
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            break;
        const qint64 size = qFromLittleEndian<quint32>(head.constData() + 4);
        if (head.startsWith("fmt ")) {
            if (size < 16 || size > 1024)
                break;
            const QByteArray fmt = file.read(size);
            if (fmt.size() != size)
                break;
            const auto *p = fmt.constData();
            const int tag = qFromLittleEndian<quint16>(p);
            const int channels = qFromLittleEndian<quint16>(p + 2);
            // A rate beyond the range of int turns negative here and fails the lower bound below.
            const int rate = static_cast<int>(qFromLittleEndian<quint32>(p + 4));
            const int bits = qFromLittleEndian<quint16>(p + 14);
            if (tag != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 8000 || rate > 96000) {
                *error = QStringLiteral("not 16-bit PCM, 1 or 2 channels, 8000 to 96000 Hz");
                return false;
            }
            layout->format = pcm16(rate, channels);
            haveFormat = true;
        } else if (head.startsWith("data")) {
            if (!haveFormat)
                break;
            layout->dataOffset = file.pos();
            // A header that claims more than the file holds is cut to the file.
            layout->dataBytes = qMin(size, file.size() - file.pos());
            // Cut to whole frames: 1003 bytes of 16-bit stereo, at 4 bytes a frame, become 1000.
            layout->dataBytes -= layout->dataBytes % layout->format.bytesPerFrame();
            return true;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            break;
        }
        // Chunks are padded to an even length, so a format chunk of 17 bytes takes up 18.
        if (head.startsWith("fmt ") && (size & 1))
            file.read(1);
    }
    *error = QStringLiteral("no format or no samples");
    return false;
}

} // namespace phonex
