/*
 * Packs in-memory entries into a zip on disk and hands back the finished file's bytes, which can
 * then be served or hashed.
 */
#include "PatchZip.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace testupdater {

QByteArray makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                   const QHash<QString, quint32> &modes)
{
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return {};
        for (const auto &entry : entries) {
            const bool link = entry.second.startsWith("->");
            QuaZipNewInfo info(entry.first);
            // The upper 16 bits hold the Unix mode, file type and permissions together: a plain
            // entry not named in modes gets 0100755.
            info.externalAttr = quint32(link ? (S_IFLNK | 0777) : (S_IFREG | modes.value(entry.first, 0755))) << 16;
            QuaZipFile out(&zip);
            if (!out.open(QIODevice::WriteOnly, info))
                return {};
            // A link's content is its target, so "->a.so" is stored as "a.so".
            out.write(link ? entry.second.mid(2) : entry.second);
            out.close();
        }
        // Closing writes the zip's central directory, so the read below must come after it.
        zip.close();
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace testupdater
