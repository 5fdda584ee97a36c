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
    // A symbolic-link entry pointing at target.
    bool addLink(const QString &name, const QString &target);
    void close();

private:
    bool add(const QString &name, const QByteArray &content, quint32 unixMode);

    struct Impl;
    Impl *d;
};

} // namespace testzip
