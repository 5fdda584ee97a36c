// An animated PNG as the client's animation label reads it: through Qt's
// image reader with the "apng" format that the program folder's image-format
// plug-in offers. First the picture's size (the label's size), then every
// frame with its delay and the loop count, as the label's movie caches them.
#include "FuzzApp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    static const bool pluginPath = [] {
        QCoreApplication::addLibraryPath(QString::fromUtf8(KWO_PROGRAM_DIR));
        return true;
    }();
    Q_UNUSED(pluginPath)
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));

    {
        QBuffer still(&bytes);
        still.open(QIODevice::ReadOnly);
        QImageReader reader(&still, "apng");
        (void)reader.size();
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "apng");
    (void)reader.imageCount();
    (void)reader.loopCount();
    // The movie's road: a frame and its delay while the reader says it can
    // read; the plug-in hands out at most 4096 frames.
    for (int i = 0; i <= 4096 && reader.canRead(); ++i) {
        QImage frame;
        if (!reader.read(&frame))
            break;
        (void)reader.nextImageDelay();
    }
    return 0;
}
