/*
 * Reads fields from JSON without failing on bad input: a missing key, a wrong type or a parent
 * that is no object gives an empty or zero value. The typed readers go through member, which
 * returns references to shared static values when nothing is found.
 */
#include "rymanager/RyJsonRead.h"

#include <cstring>

namespace RYL {

namespace {
const Json::Value &nullValue()
{
    static const Json::Value value;
    return value;
}

const Json::Value &emptyArray()
{
    static const Json::Value value(Json::arrayValue);
    return value;
}
} // namespace

const Json::Value &RyJsonRead::member(const Json::Value &object, const char *key)
{
    // Tested first because find is meant for objects and raises an error on types such as arrays.
    if (!object.isObject() || key == nullptr)
        return nullValue();
    const Json::Value *found = object.find(key, key + std::strlen(key));
    return found ? *found : nullValue();
}

std::string RyJsonRead::scalarText(const Json::Value &value)
{
    // Numbers and booleans become text, so 5 gives "5"; null, arrays and objects give "".
    if (value.isString() || value.isNumeric() || value.isBool())
        return value.asString();
    return {};
}

std::string RyJsonRead::text(const Json::Value &object, const char *key)
{
    return scalarText(member(object, key));
}

int32_t RyJsonRead::int32(const Json::Value &object, const char *key)
{
    const Json::Value &value = member(object, key);
    // 3000000000 does not fit and gives 0, as does the text "5".
    return value.isInt() ? value.asInt() : 0;
}

int64_t RyJsonRead::int64(const Json::Value &object, const char *key)
{
    const Json::Value &value = member(object, key);
    return value.isInt64() ? value.asInt64() : 0;
}

bool RyJsonRead::boolean(const Json::Value &object, const char *key)
{
    const Json::Value &value = member(object, key);
    if (value.isBool())
        return value.asBool();
    // Any number but 0 is true; the text "true" is not.
    if (value.isNumeric())
        return value.asDouble() != 0.0;
    return false;
}

const Json::Value &RyJsonRead::array(const Json::Value &object, const char *key)
{
    const Json::Value &value = member(object, key);
    return value.isArray() ? value : emptyArray();
}

} // namespace RYL
