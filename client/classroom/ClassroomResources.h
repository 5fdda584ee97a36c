#pragma once

namespace kwoclassroom {

// Makes the classroom frame's own pictures reachable: registers the
// library's resources and appends them to the "imageDir" search path behind
// the folders the client sets up, so a delivered picture wins over the plain
// one. Cheap to call again; every widget that loads such a picture calls it.
void ensureClassroomPictures();

} // namespace kwoclassroom
