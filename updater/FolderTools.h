#pragma once

#include <QString>

namespace updater {

// Makes sure the folder exists. The path is written with "\" between its
// parts, e.g. ".\temp\" (as the updater's callers write it).
bool makePath(const QString &backslashPath);

// Removes files below folder whose last change lies 8 or more days away
// from now; links are neither followed nor removed.
void removeOldFiles(const QString &folder);

} // namespace updater
