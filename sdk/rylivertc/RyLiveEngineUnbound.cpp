/*
 * Stands in for a back end without its vendor library: init stores the caller's context and
 * returns a preset code, and join reports -10203 through the handler stored before it.
 */
#include "RyLiveEngineUnbound.h"

#include "RyEngineLog.h"

namespace RYL {

RyLiveEngineUnbound::RyLiveEngineUnbound(const char *vendor, bool appIdRequired, int acceptedInit)
    : RyLiveEngineBase(vendor, false, nullptr)
    , m_appIdRequired(appIdRequired)
    , m_acceptedInit(acceptedInit)
{
}

int RyLiveEngineUnbound::init(const RyLiveInitContext &context)
{
    // Returns before anything is stored, so an earlier record and handler stay.
    if (m_appIdRequired && context.appId.empty()) {
        W(record("error").add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init"), 5);
        return -10102;
    }
    setInitRecord(context);
    // A null handler here keeps the one registered earlier; registerEventHandle(nullptr) clears
    // it.
    if (context.eventHandler)
        setHandler(context.eventHandler);
    RyLogParams r = record("init");
    r.add("appId", context.appId);
    // Even with a failure code the handler stays set, so a later join can still report to it.
    if (m_acceptedInit != 0)
        r.add("errCode", m_acceptedInit).add("errMsg", "vendor library not loaded");
    W(r, m_acceptedInit != 0 ? 5 : 3);
    return m_acceptedInit;
}

void RyLiveEngineUnbound::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    setHandler(handler);
}

void RyLiveEngineUnbound::join(const RyLiveJoinContext &context)
{
    setJoinRecord(context);
    W(record("joinFail").add("errCode", -10203).add("errMsg", "vendor library not loaded"), 5);
    // Nothing can join without the vendor: the caller hears it rather than
    // waiting for an onJoin that never comes.
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(-10203, "vendor library not loaded");
}

int RyLiveEngineUnbound::release()
{
    setHandler(nullptr);
    m_localWindow = nullptr;
    return 0;
}

} // namespace RYL
