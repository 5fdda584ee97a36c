#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The SDK's common log written into a folder of the test's own, read back.

// Starts the SDK log anew in the folder (made when missing).
bool startSdkLog(const std::string &folder);
// Every line of the SDK log written into the folder, once.
std::string sdkLogText(const std::string &folder);
// Lines of that log that hold every one of the given parts (e.g.
// "[EV=init]"), in the order written.
std::vector<std::string> sdkLogLines(const std::string &folder, const std::vector<std::string> &parts);

} // namespace testsupport
