#pragma once

namespace kwogroup {

// Makes the group room's own pictures ("imageDir:/groupRoom/...") and its
// compiled-in ":/images/" marks reachable, behind the delivered picture
// folder. Cheap to call again; every group-room widget calls it first.
void ensureGroupRoomPictures();

} // namespace kwogroup
