#include "RyManagerHelpers.h"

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
}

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
bool readJson(const char *begin, const char *end, Json::Value &root)
{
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
