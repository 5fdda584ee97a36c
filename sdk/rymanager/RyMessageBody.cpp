/*
 * Turns members of a JSON message body into 32-bit numbers or texts, and JSON values into one-line
 * text. The two read functions do the type checks and report success, and the two short forms wrap
 * them to supply a default. A failed read leaves the caller's output as it was.
 */
#include "rymanager/RyMessageBody.h"

#include <json/writer.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace RYL {

bool readBodyNumber(const Json::Value &body, const char *key, int32_t &out)
{
    if (!body.isObject())
        return false;
    // The const lookup gives a null value for a missing key, which matches no branch below and
    // ends in false.
    const Json::Value &value = body[key];
    if (value.isBool()) {
        out = value.asBool() ? 1 : 0;
        return true;
    }
    if (value.isInt()) {
        out = value.asInt();
        return true;
    }
    // Whole doubles such as 3.0 were taken by isInt above, so this branch sees fractions and huge
    // values. The cast cuts towards zero: 2147483647.9 still passes and gives 2147483647.
    if (value.isDouble() && !value.isIntegral()) {
        const double d = value.asDouble();
        if (!(d > -2147483649.0 && d < 2147483648.0)) // NaN fails both
            return false;
        out = static_cast<int32_t>(d);
        return true;
    }
    if (value.isString()) {
        const char *text = value.asCString();
        char *end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a
        // good number. Text after the digits is ignored: "12ab" gives 12, while "ab" leaves end at
        // the start and fails.
        errno = 0;
        const long long number = std::strtoll(text, &end, 10);
        if (end == text || errno == ERANGE || number < std::numeric_limits<int32_t>::min()
            || number > std::numeric_limits<int32_t>::max())
            return false;
        out = static_cast<int32_t>(number);
        return true;
    }
    return false;
}

bool readBodyText(const Json::Value &body, const char *key, std::string &out)
{
    if (!body.isObject())
        return false;
    const Json::Value &value = body[key];
    if (value.isString())
        out = value.asString();
    else if (value.isIntegral())
        out = value.isInt64() ? std::to_string(value.asInt64()) : std::to_string(value.asUInt64());
    else if (value.isBool())
        out = value.asBool() ? "true" : "false";
    else if (value.isDouble())
        out = value.asString();
    else
        return false;
    return true;
}

int32_t bodyNumber(const Json::Value &body, const char *key)
{
    int32_t number = 0;
    return readBodyNumber(body, key, number) ? number : 0;
}

std::string bodyText(const Json::Value &body, const char *key)
{
    std::string text;
    return readBodyText(body, key, text) ? text : std::string();
}

std::string compactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

} // namespace RYL
