/*
 * Gives picture generators their canvas, file output and main function. Both save functions return
 * whether the file was written, which lets a draw function combine the results into the one bool
 * that run turns into the exit code.
 */
#include "artkit/ArtKit.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace artkit {

QImage canvas(int w, int h, const QColor &fill)
{
    // QImage leaves new pixels uninitialised, so the fill is needed even for a transparent canvas.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

namespace {
bool report(bool ok, const QString &path)
{
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
} // namespace

bool save(const QImage &image, const QString &root, const QString &relative)
{
    const QString path = root + '/' + relative;
    // The result is not checked: if the folder cannot be made, the save below fails and is
    // reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return report(image.save(path, "PNG"), path);
}

QVector<apng::ApngFrame> frames(const QVector<QImage> &images, int delayMs)
{
    QVector<apng::ApngFrame> out;
    for (const QImage &image : images) {
        apng::ApngFrame frame;
        frame.image = image;
        // The delay is a fraction of a second: 80 gives 80/1000, or 0.08 s.
        frame.delayNum = delayMs;
        frame.delayDen = 1000;
        frame.dispose = 1;
        out.append(frame);
    }
    return out;
}

bool saveApng(const QString &root, const QString &relative, const QSize &size, const QVector<apng::ApngFrame> &frames,
              int numPlays)
{
    const QString path = root + '/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return report(apng::ApngWriter::writeFile(path, size, frames, numPlays), path);
}

int run(int argc, char **argv, const std::function<bool(const QString &root)> &draw)
{
    // Created before argc is tested because Qt takes its own options out of the arguments.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <images folder>\n", argv[0]);
        return 2;
    }
    return draw(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

} // namespace artkit
