/*
 * Builds zip archives through QuaZip, one entry per call and in the order of the calls. The
 * ordinary add functions lead to one shared add, while addRaw passes ready-made deflate data
 * straight through. The archive is complete only after close, which the destructor also calls.
 */
#include "ZipWriter.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <sys/stat.h>

namespace testzip {

struct ZipWriter::Impl
{
    explicit Impl(const QString &path)
        : zip(path)
    {
    }
    QuaZip zip;
    bool open = false;
};

ZipWriter::ZipWriter(const QString &path)
    : d(new Impl(path))
{
    // A failed open is only remembered here; every add then returns false.
    d->open = d->zip.open(QuaZip::mdCreate);
}

ZipWriter::~ZipWriter()
{
    close();
    delete d;
}

bool ZipWriter::ok() const
{
    return d->open;
}

bool ZipWriter::addFile(const QString &name, const QByteArray &content)
{
    return add(name, content, S_IFREG | 0644);
}

bool ZipWriter::addStored(const QString &name, const QByteArray &content)
{
    return add(name, content, S_IFREG | 0644, 0);
}

bool ZipWriter::addRaw(const QString &name, const QByteArray &deflated, quint64 declaredSize, quint32 crc)
{
    if (!d->open)
        return false;
    QuaZipNewInfo info(name);
    info.externalAttr = (quint32(S_IFREG | 0644) << 16);
    info.uncompressedSize = declaredSize;
    QuaZipFile out(&d->zip);
    // The final true selects raw mode: the bytes are not deflated again, and the given size and
    // checksum are recorded unchecked.
    if (!out.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true))
        return false;
    const bool written = out.write(deflated) == deflated.size();
    out.close();
    return written && out.getZipError() == ZIP_OK;
}

bool ZipWriter::addLink(const QString &name, const QString &target)
{
    return add(name, target.toUtf8(), S_IFLNK | 0777);
}

bool ZipWriter::addWithAttributes(const QString &name, const QByteArray &content, quint32 attributes)
{
    // Only the upper half is kept; add shifts it back up, and 0 stays 0.
    return add(name, content, attributes >> 16);
}

bool ZipWriter::add(const QString &name, const QByteArray &content, quint32 unixMode, int method)
{
    if (!d->open)
        return false;
    QuaZipNewInfo info(name);
    info.externalAttr = (unixMode << 16);
    QuaZipFile out(&d->zip);
    if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, method, method == 0 ? 0 : Z_DEFAULT_COMPRESSION))
        return false;
    const bool written = out.write(content) == content.size();
    out.close();
    // Asked after close, because closing finishes the entry and can fail itself.
    return written && out.getZipError() == ZIP_OK;
}

void ZipWriter::close()
{
    // Makes a second close harmless, such as the destructor's after an explicit one.
    if (d->open) {
        d->zip.close();
        d->open = false;
    }
}

} // namespace testzip
