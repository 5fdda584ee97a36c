#include "RyLiveEngineUnbound.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/RyLogParams.h"

namespace RYL {

namespace {

RyLogParams record(const char *vendor, const char *event, const std::string &channel)
{
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", vendor).add("EV", event).add("channelId", channel);
    return r;
}

} // namespace

RyLiveEngineUnbound::RyLiveEngineUnbound(const char *vendor, bool appIdRequired, int acceptedInit)
    : m_vendor(vendor)
    , m_appIdRequired(appIdRequired)
    , m_acceptedInit(acceptedInit)
{
}

void RyLiveEngineUnbound::setInitialState(int role, int profile)
{
    m_previousRole = role;
    m_currentRole = role;
    m_profile = profile;
}

int RyLiveEngineUnbound::init(const RyLiveInitContext &context)
{
    if (m_appIdRequired && context.appId.empty()) {
        RyLogParams error = record(m_vendor, "error", m_join.roomId);
        error.add("errCode", -10102).add("errMsg", "appId is empty").add("errType", "init");
        getRyCommonLogInstance()->writeKeyValueLog(error, 5);
        return -10102;
    }
    m_init = context;
    if (context.eventHandler)
        m_handler = context.eventHandler;
    RyLogParams r = record(m_vendor, "init", m_join.roomId);
    r.add("appId", context.appId);
    if (m_acceptedInit != 0)
        r.add("errCode", m_acceptedInit).add("errMsg", "vendor library not loaded");
    getRyCommonLogInstance()->writeKeyValueLog(r, m_acceptedInit != 0 ? 5 : 3);
    return m_acceptedInit;
}

void RyLiveEngineUnbound::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    m_handler = handler;
}

void RyLiveEngineUnbound::join(const RyLiveJoinContext &context)
{
    m_join = context;
    RyLogParams r = record(m_vendor, "joinFail", m_join.roomId);
    r.add("errCode", -10203).add("errMsg", "vendor library not loaded");
    getRyCommonLogInstance()->writeKeyValueLog(r, 5);
    // Nothing can join without the vendor: the caller hears it rather than
    // waiting for an onJoin that never comes.
    if (m_handler)
        m_handler->onError(-10203, "vendor library not loaded");
}

void RyLiveEngineUnbound::setRole(int role)
{
    m_previousRole = m_currentRole;
    m_currentRole = role;
}

int RyLiveEngineUnbound::release()
{
    m_handler = nullptr;
    m_localWindow = nullptr;
    return 0;
}

} // namespace RYL
