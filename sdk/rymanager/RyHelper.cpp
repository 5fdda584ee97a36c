#include "rymanager/RyHelper.h"

#include "rymanager/RyBizHttpServiceInterfaceImpl.h"

#include "rycommon/HttpRequest.h"

namespace RYL {

IRyHelper::~IRyHelper() = default;

void RyHelper::setBizService(RyBizHttpServiceInterfaceImpl *service)
{
    bizService = service;
}

RyBizHttpServiceInterfaceImpl *RyHelper::biz()
{
    RyBizHttpServiceInterfaceImpl *service = bizService.load();
    return service ? service : RyBizHttpServiceInterfaceImpl::getInstance();
}

std::string RyHelper::timeText(const Json::Value &data)
{
    if (!data.isObject())
        return {};
    const Json::Value &time = data["time"];
    if (time.isString())
        return time.asString();
    if (time.isInt64())
        return std::to_string(time.asInt64());
    if (time.isUInt64())
        return std::to_string(time.asUInt64());
    if (time.isDouble()) {
        // A fraction is cut off; a number beyond the 64-bit range has no
        // time to give (converting it would be undefined).
        const double value = time.asDouble();
        if (value > -9.2e18 && value < 9.2e18)
            return std::to_string(static_cast<long long>(value));
    }
    return {};
}

void RyHelper::getServerTime(std::function<void(std::string)> callback)
{
    if (!callback)
        return;
    RyBizHttpServiceInterfaceImpl *service = biz();
    // The room's release ends the service's client: each ask makes sure of
    // one, not only the first.
    service->initHttpClient();
    HttpRequest request;
    request.setUrl(service->urlOf("/system/time"), true);
    request.setRequestType(HTTP_GET);
    // The reply's success is not looked at: a failed request has no data,
    // so its time is "".
    service->sendRequest(
        request, [callback](Json::Value &data, bool &, std::string &, std::string &) { callback(timeText(data)); });
}

} // namespace RYL

RYL::IRyHelper *getRyHelper()
{
    static RYL::RyHelper *helper = new RYL::RyHelper();
    return helper;
}
