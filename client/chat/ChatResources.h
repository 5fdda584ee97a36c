#pragma once

namespace kwochat {

// Makes the chat's own pictures reachable: registers the chat's resources and
// appends them to the "imageDir" search path behind the folders the client
// sets up, so a delivered picture wins over the plain one. Cheap to call
// again; every chat widget calls it.
void ensureChatPictures();

} // namespace kwochat
