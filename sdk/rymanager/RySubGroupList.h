#pragma once

#include <string>

namespace RYL {

// True when the comma-separated sub-group list of a message names `own`.
// Items are taken from the left and compared byte for byte; a comma in
// first place belongs to the item, so ",a" is one item. An empty list names
// nobody.
bool subGroupMatches(std::string list, const std::string &own);

} // namespace RYL
