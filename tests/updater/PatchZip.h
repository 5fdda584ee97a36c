#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace testupdater {

// Writes a zip of (name, content) entries; a content starting with "->"
// makes a link entry to the rest. A file's permission bits are those named
// in modes, else 0755. Returns the archive's bytes.
QByteArray makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
                   const QHash<QString, quint32> &modes = {});
QString sha256Hex(const QByteArray &data);

} // namespace testupdater
