#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testupdater {

// Writes a zip of (name, content) entries; a content starting with "->"
// makes a link entry to the rest. Returns the archive's bytes.
QByteArray makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries);
QString sha256Hex(const QByteArray &data);

} // namespace testupdater
