/*
 * Splits a reply body into the envelope fields, starting from a failed envelope that is returned
 * unchanged when parsing fails.
 */
#include "rymanager/RyBizEnvelope.h"

#include "rymanager/RyJsonRead.h"
#include "rymanager/RyManagerHelpers.h"

namespace RYL {

RyBizEnvelope RyBizEnvelope::read(const std::string &body)
{
    RyBizEnvelope envelope;
    Json::Value root;
    if (!parseJsonText(body.data(), body.data() + body.size(), root))
        return envelope;
    const Json::Value &success = RyJsonRead::member(root, "success");
    // The type is checked first because asBool would also convert numbers: a 1 here counts as
    // failure.
    envelope.success = success.isBool() && success.asBool();
    envelope.code = RyJsonRead::text(root, "code");
    envelope.message = RyJsonRead::text(root, "message");
    envelope.data = RyJsonRead::member(root, "data");
    return envelope;
}

} // namespace RYL
