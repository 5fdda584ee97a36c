// Time to decode an animation whose extra chunks (profiles, texts, private
// data) are large next to its frames: the decode should grow with the
// frames, not with frames times extra bytes.
#include "apng/ApngDecoder.h"
#include "apng/ApngWriter.h"
#include "apng/PngCrc.h"

#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

QByteArray chunk(const char *type, const QByteArray &body)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), reinterpret_cast<uchar *>(out.data()));
    QByteArray typed(type, 4);
    typed.append(body);
    out.append(typed);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(apng::pngCrc32(typed.constData(), typed.size()), reinterpret_cast<uchar *>(crc.data()));
    return out + crc;
}

// frames frames of 32 x 32 pixels and extraBytes of private chunk data.
QByteArray animation(int frames, int extraBytes)
{
    QVector<apng::ApngFrame> list;
    for (int i = 0; i < frames; ++i) {
        apng::ApngFrame frame;
        frame.image = QImage(32, 32, QImage::Format_ARGB32);
        frame.image.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
        list.append(frame);
    }
    QByteArray png = apng::ApngWriter::write(QSize(32, 32), list, 0);
    // After the signature and IHDR (8 + 25 bytes).
    png.insert(33, chunk("exTr", QByteArray(extraBytes, 'x')));
    return png;
}

void BM_DecodeWithExtraChunk(benchmark::State &state)
{
    const QByteArray png = animation(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        apng::ApngDecoder decoder;
        if (!decoder.decode(png))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoder.frames().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * png.size());
}
BENCHMARK(BM_DecodeWithExtraChunk)
    ->Args({100, 0})
    ->Args({100, 4 << 20})
    ->Args({400, 4 << 20})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
