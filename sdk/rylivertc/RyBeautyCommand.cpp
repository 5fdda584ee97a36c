/*
 * Wraps a setting's data with a numeric code and the current time, and returns the result as JSON
 * text. The public builders differ only in code and data; text() does the rest.
 */
#include "rylivertc/RyBeautyCommand.h"

#include <json/json.h>

#include <chrono>

namespace RYL {

std::string RyBeautyCommand::text(int code, const Json::Value &data)
{
    Json::Value command(Json::objectValue);
    command["code"] = code;
    command["data"] = data;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Milliseconds since 1970 no longer fit in 32 bits, hence the 64-bit JSON integer.
    command["ts"] = static_cast<Json::Int64>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, command);
}

std::string RyBeautyCommand::options(const RyBeautyEffectOptions &options)
{
    Json::Value data(Json::objectValue);
    data["brightening"] = options.brightening;
    data["dermabrasioning"] = options.dermabrasioning;
    data["beying"] = options.beying;
    data["thining"] = options.thining;
    return text(1, data);
}

std::string RyBeautyCommand::sticker(int sticker)
{
    // The data is a bare number here, not an object as for code 1.
    return text(2, Json::Value(sticker));
}

std::string RyBeautyCommand::screenGreen(bool enabled)
{
    return text(3, Json::Value(enabled));
}

std::string RyBeautyCommand::screenGreenCommand()
{
    return text(4, Json::Value(true));
}

} // namespace RYL
