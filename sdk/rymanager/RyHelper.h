#pragma once

#include "rymanager/IRyHelper.h"

#include <json/value.h>

#include <atomic>
#include <functional>
#include <string>

namespace RYL {

class RyBizHttpServiceInterfaceImpl;

// The server-time request of the SDK.
class RyHelper : public IRyHelper
{
public:
    void getServerTime(std::function<void(std::string)> callback) override;

    // The business API used; the process singleton unless replaced (tests
    // point it at a local one).
    void setBizService(RyBizHttpServiceInterfaceImpl *service);

    // The time of a reply's "data" as text: a number in decimal, a text as
    // it is; "" when there is none or it is neither.
    static std::string timeText(const Json::Value &data);

private:
    RyBizHttpServiceInterfaceImpl *biz();

    std::atomic<RyBizHttpServiceInterfaceImpl *> bizService{nullptr};
};

} // namespace RYL
