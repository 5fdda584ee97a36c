#pragma once

namespace kworeplay {

// Makes the replay's plain pictures reachable: registers the library's
// resources and appends its folder to the "imageDir" search path behind the
// folders the client sets up, so a delivered picture wins over the plain
// one. Cheap to call again.
void ensureReplayPictures();

} // namespace kworeplay
