#pragma once

#include "rylivertc/RyBeautyEffectOptions.h"

#include <string>

namespace Json {
class Value;
}

namespace RYL {

// The text of one command to the companion program: a JSON object
// {"code", "data", "ts"} written tab-indented, keys in order, the time in
// milliseconds since 1970.
class RyBeautyCommand
{
public:
    static std::string options(const RyBeautyEffectOptions &options); // code 1
    static std::string sticker(int sticker);                          // code 2
    static std::string screenGreen(bool enabled);                     // code 3
    static std::string screenGreenCommand();                          // code 4

private:
    static std::string text(int code, const Json::Value &data);
};

} // namespace RYL
