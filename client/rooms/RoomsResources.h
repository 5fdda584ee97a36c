#pragma once

namespace kworooms {

// Makes the room layouts' status pictures reachable: registers the
// library's resources (":/images/...") and appends its folder to the
// "imageDir" search path behind the folders the client sets up, so a
// delivered picture wins over the plain one. Cheap to call again.
void ensureRoomPictures();

} // namespace kworooms
