#pragma once

#include <QString>

namespace kwovoicescore {

// Makes the voice score's own plain pictures reachable under "imageDir",
// behind the client's folders, so that a delivered picture wins. Cheap to
// call again; every voice widget calls it before loading a picture.
void ensureVoicePictures();

// "imageDir:/interactWidget/voiceScore/apng/" followed by the file name.
QString voicePicture(const char *file);

} // namespace kwovoicescore
