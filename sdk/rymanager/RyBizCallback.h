#pragma once

#include <json/value.h>

#include <functional>
#include <string>

namespace RYL {

// The internal completion of one business request: the reply's "data",
// "success", "code" and "message".
using RyBizCallback = std::function<void(Json::Value &data, bool &success, std::string &code, std::string &message)>;

} // namespace RYL
