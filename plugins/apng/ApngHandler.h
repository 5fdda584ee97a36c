#pragma once

#include "apng/ApngDecoder.h"

#include <QImageIOHandler>

namespace apng {

// Qt image handler for the "apng" format: hands out the composed frames one
// by one with their delays (at least ApngDecoder::MinDelayMs), and as loop
// count the repetitions after the first play, as QMovie counts them (N plays
// read as N - 1; 0 plays, meaning endless, as -1).
class ApngHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;

    int imageCount() const override;
    int loopCount() const override;
    int nextImageDelay() const override;
    int currentImageNumber() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;

    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    static bool canRead(QIODevice *device);

private:
    // Reads the file and checks its chunks (once); the frames are decoded
    // as read() asks for them.
    bool ensureOpened() const;

    mutable ApngDecoder m_decoder;
    mutable bool m_opened = false;
    mutable bool m_failed = false;
    int m_next = 0;      // frame that read() hands out next
    int m_lastRead = -1; // frame handed out last
};

} // namespace apng
