#pragma once

#include <string>
#include <vector>

namespace calyxtest {

// The folder this test process runs from when it runs from a copy of its
// own (empty when it could not be made: the test then runs in place).
std::string programFolder();

} // namespace calyxtest
