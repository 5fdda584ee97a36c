#pragma once

namespace kwointeractions {

// Makes the pictures and style files of the praise boards, the thumb-up
// area, the evaluation, the red packet and the link-mic window reachable:
// registers their resources and appends them to the "imageDir" and "qssDir"
// search paths behind the folders the client sets up, so a delivered file
// wins over the plain one. Cheap to call again; every widget that loads such
// a file calls it.
void ensureRewardPictures();

} // namespace kwointeractions
