#pragma once

#include <QByteArray>
#include <QString>

namespace testzip {

// Writes a zip archive entry by entry, for tests that need hostile or
// ordinary archives made on the spot.
class ZipWriter
{
public:
    explicit ZipWriter(const QString &path);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool ok() const;
    // A file entry with the given name (stored exactly as given).
    bool addFile(const QString &name, const QByteArray &content);
    // A file entry stored without compression (its bytes appear as they are
    // in the archive, so that a test can damage them).
    bool addStored(const QString &name, const QByteArray &content);
    // An entry whose deflated data and declared size and checksum are given
    // as they are, true or not.
    bool addRaw(const QString &name, const QByteArray &deflated, quint64 declaredSize, quint32 crc);
    // A file entry with these external attributes (Unix mode bits in the
    // upper half; 0 for an archive that records none).
    bool addWithAttributes(const QString &name, const QByteArray &content, quint32 attributes);
    // A symbolic-link entry pointing at target.
    bool addLink(const QString &name, const QString &target);
    void close();

private:
    bool add(const QString &name, const QByteArray &content, quint32 unixMode, int method = 8);

    struct Impl;
    Impl *d;
};

} // namespace testzip
