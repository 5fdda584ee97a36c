#pragma once

#include <QString>

namespace kwovoicetalk {

// Makes the voice talk's own plain pictures reachable: registers the
// library's resources and appends them to the "imageDir" search path behind
// the folders the client sets up, so that a delivered picture wins. Cheap to
// call again; every voice talk widget calls it before it loads a picture.
void ensureTalkPictures();

// The first family of a font file in the program folder (the system's
// general family when the file cannot be loaded).
QString programFolderFont(const QString &fileName);

} // namespace kwovoicetalk
