// Writes the client's sound effects (the team competition's and the main
// window's warm-up sound) as short generated tones
// (16-bit mono WAV) into "audio/" of the picture folder given on the command
// line. Run it again after changing a sound:
//   kwogroup_soundgen client/mainwindow/Environment/images
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <QtMath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;

// One note: frequency in Hz (0 is a rest) and length in ms.
struct Note
{
    double hz;
    int ms;
};

void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The notes one after another, each with a short fade in and out.
QByteArray render(const std::vector<Note> &notes, double volume)
{
    QByteArray pcm;
    for (const Note &note : notes) {
        const int count = kRate * note.ms / 1000;
        const int fade = qMin(count / 4, kRate / 200);
        for (int i = 0; i < count; ++i) {
            double envelope = 1.0;
            if (i < fade)
                envelope = double(i) / fade;
            else if (i > count - fade)
                envelope = double(count - i) / fade;
            const double sample = note.hz > 0 ? qSin(2 * M_PI * note.hz * i / kRate) * envelope * volume : 0.0;
            appendLe(pcm, quint32(quint16(qint16(sample * 32767))), 2);
        }
    }
    return pcm;
}

QByteArray wav(const QByteArray &pcm)
{
    QByteArray out("RIFF");
    appendLe(out, quint32(36 + pcm.size()), 4);
    out.append("WAVEfmt ");
    appendLe(out, 16, 4);
    appendLe(out, 1, 2); // PCM
    appendLe(out, 1, 2); // mono
    appendLe(out, kRate, 4);
    appendLe(out, kRate * 2, 4); // bytes per second
    appendLe(out, 2, 2);         // block align
    appendLe(out, 16, 2);        // bits per sample
    out.append("data");
    appendLe(out, quint32(pcm.size()), 4);
    return out + pcm;
}

bool write(const QString &folder, const QString &name, const std::vector<Note> &notes)
{
    QFile file(folder + QLatin1Char('/') + name);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(wav(render(notes, 0.4))) > 0;
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file.fileName()));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/audio");
    if (!QDir().mkpath(folder))
        return 1;
    bool ok = true;
    ok &= write(folder, "myAnimalAppear.wav", {{523, 90}, {659, 90}, {784, 160}});
    ok &= write(folder, "pkAnimalAppear.wav", {{784, 90}, {659, 90}, {523, 160}});
    ok &= write(folder, "matching.wav", {{440, 70}, {0, 30}, {440, 70}, {0, 30}, {440, 70}, {0, 30}, {880, 200}});
    ok &= write(folder, "correctAddOne.wav", {{880, 60}, {1320, 120}});
    ok &= write(folder, "headImageAppear.wav", {{392, 100}, {523, 100}, {659, 100}, {784, 220}});
    ok &= write(folder, "goldFall.wav", {{1568, 50}, {1319, 50}, {1568, 50}, {1760, 50}, {2093, 160}});
    // The main window's muted warm-up sound: three count-down beeps and a high one.
    ok &= write(folder, "from321.wav", {{660, 120}, {0, 230}, {660, 120}, {0, 230}, {660, 120}, {0, 230}, {1320, 250}});
    return ok ? 0 : 1;
}
