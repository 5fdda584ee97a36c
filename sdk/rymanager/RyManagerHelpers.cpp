#include "rymanager/RyManagerHelpers.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsId.h"

#include <json/reader.h>

#include <exception>
#include <memory>

namespace RYL {

namespace {
const int kInfoLevel = 3;
const int kErrorLevel = 5;
} // namespace

std::string makeRequestId()
{
    return UtilsId::requestId();
}

void logManagerError(int code, const std::string &message, std::string module, const char *requestId,
                     const char *errType)
{
    RyLogParams record;
    record.add("MOD", std::move(module)).add("EV", "error").add("errCode", code).add("errMsg", message);
    IRyCommonLog *log = getRyCommonLogInstance();
    log->reportKeyValueLog(record, kInfoLevel);
    if (requestId && *requestId)
        record.add("requestId", requestId);
    if (errType && *errType)
        record.add("errType", errType);
    log->writeKeyValueLog(record, kErrorLevel);
    log->reportKeyValueLog(record, kErrorLevel);
}

namespace {
// An upper estimate of the values of a JSON text: one, plus one for every
// comma and every opening bracket outside strings. Linear, without parsing.
size_t valueCount(const char *begin, const char *end)
{
    size_t count = 1;
    bool inString = false;
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++count;
        }
    }
    return count;
}

bool readJson(const char *begin, const char *end, Json::Value &root)
{
    // A reply of a few megabytes can hold millions of small values, each of
    // which costs far more memory parsed than as text.
    if (valueCount(begin, end) > kJsonValueLimit) {
        root = Json::Value();
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kJsonDepthLimit;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(begin, end, &root, nullptr);
    } catch (const std::exception &) {
        // The reader throws past its depth limit.
        root = Json::Value();
        return false;
    }
}
} // namespace

Json::Value parseJson(std::string text)
{
    Json::Value value;
    readJson(text.data(), text.data() + text.size(), value);
    return value;
}

bool parseJsonText(const char *begin, const char *end, Json::Value &root)
{
    if (!begin || !end || end < begin) {
        root = Json::Value();
        return false;
    }
    return readJson(begin, end, root);
}

} // namespace RYL
