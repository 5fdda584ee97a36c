#pragma once

#include <string>

// A signalling text "<type>|<JSON>" with its JSON unfolded and written
// again in UTF-8 (the sender may escape what is not ASCII).
std::string readable(const std::string &payload);
