/*
 * Consumes a comma-separated list from the front, on its own copy, until an item equals the wanted
 * text or nothing is left.
 */
#include "rymanager/RySubGroupList.h"

namespace RYL {

bool subGroupMatches(std::string remaining, const std::string &current)
{
    while (!remaining.empty()) {
        // Searching from index 1 makes "a,,b" yield "a" and then ",b", never an empty item.
        const size_t comma = remaining.find(',', 1);
        std::string item;
        if (comma == std::string::npos) {
            item = remaining;
            remaining.clear();
        } else {
            item = remaining.substr(0, comma);
            remaining = remaining.substr(comma + 1);
        }
        if (item == current)
            return true;
    }
    return false;
}

} // namespace RYL
