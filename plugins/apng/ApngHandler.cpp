#include "apng/ApngHandler.h"

#include <QVariant>

namespace apng {

bool ApngHandler::canRead(QIODevice *device)
{
    return device && ApngDecoder::hasSignature(device->peek(8));
}

bool ApngHandler::ensureDecoded() const
{
    if (m_decoded)
        return !m_failed;
    m_decoded = true;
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
    while (data.size() <= ApngDecoder::MaxFileBytes) {
        const QByteArray more = dev->read(qMin(piece, ApngDecoder::MaxFileBytes + 1 - data.size()));
        if (more.isEmpty())
            break;
        data.append(more);
    }
    m_failed = !m_decoder.decode(data);
    if (m_failed)
        qWarning("apng: %s", qPrintable(m_decoder.errorString()));
    return !m_failed;
}

bool ApngHandler::canRead() const
{
    if (!m_decoded) {
        if (!canRead(device()))
            return false;
        setFormat("apng");
        return true;
    }
    return !m_failed && m_next < m_decoder.frames().size();
}

bool ApngHandler::read(QImage *image)
{
    if (!ensureDecoded() || m_next >= m_decoder.frames().size())
        return false;
    *image = m_decoder.frames().at(m_next);
    m_lastRead = m_next++;
    return true;
}

int ApngHandler::imageCount() const
{
    return ensureDecoded() ? m_decoder.frames().size() : 0;
}

int ApngHandler::loopCount() const
{
    if (!ensureDecoded() || !m_decoder.isAnimated())
        return 0;
    // Qt counts the repetitions after the first play.
    return m_decoder.numPlays() == 0 ? -1 : m_decoder.numPlays() - 1;
}

int ApngHandler::nextImageDelay() const
{
    if (!ensureDecoded() || m_lastRead < 0)
        return 0;
    return qMax(m_decoder.delays().at(m_lastRead), int(ApngDecoder::MinDelayMs));
}

int ApngHandler::currentImageNumber() const
{
    return qMax(0, m_lastRead);
}

bool ApngHandler::jumpToImage(int imageNumber)
{
    if (!ensureDecoded() || imageNumber < 0 || imageNumber >= m_decoder.frames().size())
        return false;
    m_next = imageNumber;
    return true;
}

bool ApngHandler::jumpToNextImage()
{
    return jumpToImage(m_next + 1 < m_decoder.frames().size() ? m_next + 1 : m_decoder.frames().size());
}

bool ApngHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == Animation;
}

QVariant ApngHandler::option(ImageOption option) const
{
    if (option == Animation)
        return true;
    if (option == Size && ensureDecoded())
        return m_decoder.size();
    return QVariant();
}

} // namespace apng
