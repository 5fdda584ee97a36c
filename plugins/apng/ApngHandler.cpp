/*
 * Serves Qt's image reading from one decoder that is filled on demand: the first call that needs
 * the contents reads the device, and m_opened and m_failed keep the outcome for later calls.
 * read() hands out the frame at m_next and moves on, a jump only sets m_next, and delay and
 * current number follow m_lastRead.
 */
#include "apng/ApngHandler.h"

#include <QVariant>

namespace apng {

bool ApngHandler::canRead(QIODevice *device)
{
    return device && ApngDecoder::hasSignature(device->peek(8));
}

bool ApngHandler::ensureOpened() const
{
    if (m_opened)
        return !m_failed;
    // Set before the work, so that a failed attempt is not repeated on a device that has already
    // been read.
    m_opened = true;
    QIODevice *dev = device();
    if (!dev) {
        m_failed = true;
        return false;
    }
    // One byte more than allowed tells an oversized file apart. Read in
    // pieces: asking the device for the whole bound at once sets aside that
    // much memory for every picture, however small the file.
    QByteArray data;
    constexpr qint64 piece = 64 * 1024;
    // With full pieces, 1024 reads reach exactly 64 MiB; the next one asks for the single byte
    // that marks the file as too large.
    while (data.size() <= ApngDecoder::MaxFileBytes) {
        const QByteArray more = dev->read(qMin(piece, ApngDecoder::MaxFileBytes + 1 - data.size()));
        if (more.isEmpty())
            break;
        data.append(more);
    }
    m_failed = !m_decoder.open(data);
    if (m_failed)
        qWarning("apng: %s", qPrintable(m_decoder.errorString()));
    return !m_failed;
}

bool ApngHandler::canRead() const
{
    // Before opening, a peek at the signature decides, which leaves the device's position alone.
    if (!m_opened) {
        if (!canRead(device()))
            return false;
        setFormat("apng");
        return true;
    }
    return !m_failed && m_next < m_decoder.frameCount();
}

bool ApngHandler::read(QImage *image)
{
    if (!ensureOpened() || m_next >= m_decoder.frameCount())
        return false;
    const QImage frame = m_decoder.frame(m_next);
    if (frame.isNull()) {
        // Final for this handler: from here on ensureOpened() returns false, so no later read()
        // tries again.
        m_failed = true;
        qWarning("apng: %s", qPrintable(m_decoder.errorString()));
        return false;
    }
    *image = frame;
    m_lastRead = m_next++;
    return true;
}

int ApngHandler::imageCount() const
{
    return ensureOpened() ? m_decoder.frameCount() : 0;
}

int ApngHandler::loopCount() const
{
    if (!ensureOpened() || !m_decoder.isAnimated())
        return 0;
    // Qt counts the repetitions after the first play.
    return m_decoder.numPlays() == 0 ? -1 : m_decoder.numPlays() - 1;
}

int ApngHandler::nextImageDelay() const
{
    if (!ensureOpened() || m_lastRead < 0)
        return 0;
    // A stored delay of 0 reads as 20, one of 100 stays 100.
    return qMax(m_decoder.delays().at(m_lastRead), int(ApngDecoder::MinDelayMs));
}

int ApngHandler::currentImageNumber() const
{
    return qMax(0, m_lastRead);
}

bool ApngHandler::jumpToImage(int imageNumber)
{
    if (!ensureOpened() || imageNumber < 0 || imageNumber >= m_decoder.frameCount())
        return false;
    m_next = imageNumber;
    return true;
}

bool ApngHandler::jumpToNextImage()
{
    // On the last frame this passes the frame count itself, which jumpToImage() refuses: with 3
    // frames and m_next at 2 the result is false and m_next stays 2.
    return jumpToImage(m_next + 1 < m_decoder.frameCount() ? m_next + 1 : m_decoder.frameCount());
}

bool ApngHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == Animation;
}

QVariant ApngHandler::option(ImageOption option) const
{
    if (option == Animation)
        return true;
    if (option == Size && ensureOpened())
        return m_decoder.size();
    return QVariant();
}

} // namespace apng
