#include "apng/ApngPlugin.h"

#include "apng/ApngHandler.h"

namespace apng {

QImageIOPlugin::Capabilities ApngPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    // Only when asked for by name: plain PNG files stay with Qt's own reader.
    if (format != "apng")
        return {};
    Q_UNUSED(device)
    return CanRead;
}

QImageIOHandler *ApngPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new ApngHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("apng") : format);
    return handler;
}

} // namespace apng
