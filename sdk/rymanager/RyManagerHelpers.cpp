#include "RyManagerHelpers.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/UtilsId.h"

#include <json/reader.h>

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

Json::Value parseJson(std::string text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
    return value;
}

} // namespace RYL
