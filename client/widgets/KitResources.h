#pragma once

#include <QString>

namespace kwowidgets {

// Makes the kit's own pictures reachable: registers the kit's resources and
// appends them to the "imageDir" search path, behind the folders the client
// sets up, so that a delivered picture wins over the kit's plain one.
// Cheap to call again; every widget that loads a kit picture calls it.
void ensureKitPictures();

// Appends a library's picture folder (a resource path) to the "imageDir"
// search path once, behind the folders already there.
void appendImageFolder(const QString &folder);

// Appends a folder to the search path of a prefix ("imageDir", "qssDir")
// once, behind the folders already there.
void appendSearchFolder(const QString &prefix, const QString &folder);

} // namespace kwowidgets
