#pragma once

namespace kwogroup {

// Makes the team competition's own pictures reachable: registers their
// resources (the ":/images/" sprite sheet and check mark among them) and
// appends their folder to the "imageDir" search path behind the folders the
// client sets up, so a delivered picture wins over the plain one.
void ensurePkPictures();

} // namespace kwogroup
