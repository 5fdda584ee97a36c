// Binding, set-up, join, the call's state machine, leave and release of the
// video-conference engine, and the start and stop of its workers.

#include "rylivertc/RyLiveEngineXyImpl.h"

#include "rylivertc/RyEngineLog.h"

#include "rylivertc/RyLiveRtc.h"

#include "rycommon/IRyCommonLog.h"
#include "rycommon/UtilsString.h"

#include <cstdlib>
#include <exception>
#include <limits>
#include <utility>

namespace RYL {

namespace {

// The end owed by a call that connected while no join of ours had placed
// one (a lost call recovering after its leave): never a join's number.
constexpr unsigned kStrayCall = std::numeric_limits<unsigned>::max();

unsigned nextCallNumber(unsigned number)
{
    return number + 1 == kStrayCall ? 1 : number + 1;
}

// A folder of the user's own for the SDK's log when none was configured:
// below the SDK's log folder, else below the user's data folder.
std::string defaultLogDir()
{
    std::string base = getRyCommonLogInstance()->getLogPath();
    if (base.empty()) {
        if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
            base = std::string(data) + "/RYL";
        else if (const char *home = std::getenv("HOME"); home && *home)
            base = std::string(home) + "/.local/share/RYL";
        else
            return std::string();
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/nemo";
}

} // namespace

RyLiveEngineXyImpl::RyLiveEngineXyImpl()
    : RyLiveEngineBase("XYRTC", false, nullptr)
{
}

RyLiveEngineXyImpl::~RyLiveEngineXyImpl()
{
    // The process-wide engine never gets here; an engine of a test does,
    // after its release: no worker may outlive the fields.
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_callState < 7)
            m_callState = 7;
        endCallFlag();
    }
    wakeWorkers();
    stopWorkers();
}

void RyLiveEngineXyImpl::setTiming(const Timing &timing)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_timing = timing;
}

RyLiveEngineXyImpl::Timing RyLiveEngineXyImpl::timing() const
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    return m_timing;
}

void RyLiveEngineXyImpl::setApiBase(const std::string &base)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_apiBase = base;
}

int RyLiveEngineXyImpl::init(const RyLiveInitContext &context)
{
    NemoSDK::INemoSDK *nemo = nullptr;
    std::string error;
    const RyNemoLibrary::Result loaded = m_module.load(&nemo, &error);
    if (loaded != RyNemoLibrary::Loaded) {
        RyLogParams r;
        r.add("MOD", "liveEngine").add("type", "XYRTC").add("EV", "init").add("channelId", "");
        r.add("errCode", -10100).add("code", error);
        r.add("errMsg", loaded == RyNemoLibrary::NoLibrary ? "nemoSdk.dll load fail" : "getNemoSdkInstance load fail");
        W(r, 5);
        return -10100;
    }
    m_nemo = nemo;
    std::string logDir;
    {
        setInitRecord(context);
        std::lock_guard<std::mutex> lock(m_settingsLock);
        if (m_logDir.empty())
            m_logDir = defaultLogDir();
        logDir = m_logDir;
    }
    RyLogParams r;
    r.add("MOD", "liveEngine").add("type", "XYRTC").add("EV", "init").add("channelId", "").add("logDir", logDir);
    W(r);
    if (nemo)
        nemo->initSdk(this, logDir.c_str(), context.xyServer.c_str(), "", "");
    return 0;
}

void RyLiveEngineXyImpl::setLogConfiguration(RyLiveLogConfig config)
{
    W(record("setLogConfiguration").add("logDir", config.logDir));
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_logDir = UtilsString::AnsiToUTF8(config.logDir.c_str());
}

void RyLiveEngineXyImpl::registerEventHandle(IRyLiveEngineEventHandler *handler)
{
    setHandler(handler);
    W(record("registerEventHandle"));
}

void RyLiveEngineXyImpl::join(const RyLiveJoinContext &context)
{
    if (context.userId.empty() || context.roomId.empty() || context.enterpriseId.empty()
        || context.roomPassword.empty()) {
        refuseJoin();
        return;
    }
    // A join still unanswered is ended by the next one.
    failJoin();
    setJoinRecord(context);
    setInitialState(2, profile());
    W(record("join"));
    NemoSDK::INemoSDK *nemo = m_nemo;
    if (!nemo) {
        tellJoinFailed();
        return;
    }
    selectDevices();
    // The call starts with what the role may send: an audience member is
    // never heard, not even before the call's first connection.
    applyMutes();
    bool hangup = false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        const unsigned previous = m_callNumber;
        endCallFlag();
        m_callNumber = nextCallNumber(previous);
        m_callOver = std::make_shared<std::atomic<bool>>(false);
        if (m_endingCall == 0 && (m_callState == 3 || m_callState == 4)) {
            // The call of the join before, never left, is ended first; no
            // leave is told for it.
            m_endingCall = previous;
            m_endingLeaveOwed = false;
            hangup = hangUpEndingCall(m_callState);
        } else if (m_endingCall == previous) {
            // Left and hung up: its end still tells the leave, unless a
            // second leave told it already.
            m_endingLeaveOwed = m_callState == 7;
        }
        m_callState = 1;
        m_connectedOnce = false;
        m_loginNoticed = false;
        m_owedCall = m_callNumber;
        boundCallEnd(m_endingCall);
    }
    wakeWorkers();
    reapWorkers();
    if (hangup)
        nemo->hangup();
    nemo->login(context.enterpriseId.c_str(), context.userId.c_str(), context.userId.c_str());
}

void RyLiveEngineXyImpl::selectDevices()
{
    NemoSDK::INemoSDK *nemo = m_nemo;
    IRyLiveDeviceManager *devices = getDeviceManager();
    if (!nemo || !devices)
        return;
    const struct
    {
        int kind;
        const char *word;
        bool exact;
    } kinds[] = {{NemoSDK::NemoCamera, "camera", true},
                 {NemoSDK::NemoMicrophone, "mic", false},
                 {NemoSDK::NemoSpeaker, "spker", false}};
    for (const auto &k : kinds) {
        const RyDeviceInfo current = k.kind == NemoSDK::NemoCamera       ? devices->getCurrentVideoDevice()
                                     : k.kind == NemoSDK::NemoMicrophone ? devices->getCurrentRecordingDevice()
                                                                         : devices->getCurrentPlaybackDevice();
        if (current.deviceId.empty())
            continue;
        // A copy of the SDK's list: the list itself stays the SDK's.
        std::vector<std::pair<std::string, std::string>> list; // id, name
        if (const NemoSDK::NemoDeviceList *found = nemo->getDeviceList(k.kind))
            for (int i = 0; found->items && i < found->count; ++i)
                list.emplace_back(text(found->items[i].id.text), text(found->items[i].name.text));
        for (const auto &device : list) {
            const bool match = k.exact ? device.second == current.deviceName
                                       : current.deviceName.find(device.second) != std::string::npos;
            if (!match)
                continue;
            W(record("setDevice").add("dvTy", k.word).add("dvID", current.deviceName));
            nemo->setDevice(k.kind, device.first.c_str());
            break;
        }
    }
}

void RyLiveEngineXyImpl::onLoginState(int state, int, const NemoSDK::NemoLoginInfo *info)
{
    W(record("onLoginState").add("stage", state));
    if (state == 0) {
        // The login of another user (a join before this one) is not this
        // join's.
        if (info && info->userId && text(info->userId) != joinRecord().userId)
            return;
        {
            std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
            m_renderEntries.clear();
            m_sharingUsers.clear();
        }
        std::lock_guard<std::mutex> roster(m_rosterMutex);
        m_members.clear();
        m_participantUsers.clear();
        if (info) {
            m_deviceNumber = info->deviceId;
            m_localParticipantId = text(info->participantId);
        }
        m_participantUsers[m_localParticipantId] = "";
        std::lock_guard<std::mutex> attempt(m_callAttemptMutex);
        m_loginNoticed = true;
        tryMakeCall();
    } else if (state == 3) {
        m_loginNoticed = false;
        bool failed = false;
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            if (m_callState == 1) {
                // Signed out before the call: a later readiness notice
                // places no call.
                m_callState = 6;
                failed = true;
            } else {
                if (m_callState == 4 || m_callState == 6)
                    m_callState = 7;
                left = finishLeave();
            }
        }
        if (failed)
            failJoin();
        if (left)
            notifyLeave();
    }
}

void RyLiveEngineXyImpl::onReady(bool ready)
{
    std::lock_guard<std::mutex> attempt(m_callAttemptMutex);
    m_sdkReady = ready ? 1 : 2;
    tryMakeCall();
}

bool RyLiveEngineXyImpl::tryMakeCall()
{
    if (m_sdkReady == 0 || !m_loginNoticed)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        // The SDK holds one call: the next is placed once the end of the
        // one before has come.
        if (m_callState != 1 || m_endingCall != 0)
            return false;
        m_callState = 3;
        m_placingCall = m_callNumber;
    }
    const RyLiveJoinContext join = joinRecord();
    try {
        if (NemoSDK::INemoSDK *nemo = m_nemo)
            nemo->makeCall(join.roomId.c_str(), join.roomPassword.c_str(), 0, join.userId.c_str());
    } catch (const std::exception &e) {
        W(record("error").add("errMsg", std::string("reconnect crash:") + e.what()));
    }
    bool hangup = false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        m_placingCall = 0;
        hangup = std::exchange(m_hangUpPlaced, false);
    }
    // Left while the call was being placed: hung up now that it is.
    if (hangup)
        if (NemoSDK::INemoSDK *nemo = m_nemo)
            nemo->hangup();
    return true;
}

void RyLiveEngineXyImpl::onCallState(const NemoSDK::NemoCallStateInfo *info)
{
    const int state = info ? info->state : -1;
    W(record("onCallState").add("stage", state));
    if (state == 0) {
        NemoSDK::INemoSDK *nemo = m_nemo;
        unsigned call = 0;
        CallFlag over;
        // The SDK is told to hang up with no lock of the engine held: its
        // events (the call's end among them) take those locks.
        bool hangup = false;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            if (m_endingCall != 0 && m_endingAnswerOwed) {
                // The answer of a call hung up while it was being placed: its
                // end follows, or came already and it is hung up again and
                // owes that end by its own number.
                m_endingAnswerOwed = false;
                hangup = m_endingEndCame && nemo != nullptr;
                m_endingEndCame = false;
            } else if ((m_endingCall != 0 && m_endingCall != m_callNumber) || m_callState == 7
                       || (m_callState == 8 && m_endingCall != 0)) {
                // An earlier call, or this one left while it was placed (also
                // when a second leave already told the leave), connected: it
                // is ended, and its end follows.
                hangup = nemo != nullptr;
            } else if (m_callState < 3) {
                // No call of this join was placed: a call that recovered
                // after its leave is ended before this join's is placed.
                if (nemo && m_endingCall == 0) {
                    hangup = true;
                    m_endingCall = kStrayCall;
                    m_endingLeaveOwed = false;
                    boundCallEnd(m_endingCall);
                }
            } else if (m_callState != 8) {
                call = m_callNumber;
                over = m_callOver;
            }
        }
        if (hangup)
            nemo->hangup();
        if (call == 0)
            return;
        bool ended = false;
        const bool first = !m_connectedOnce.exchange(true);
        if (first) {
            if (joinRecord().role == 1)
                startWorker(over, &RyLiveEngineXyImpl::mainImageLoop);
            setPublishState();
            startWorker(over, &RyLiveEngineXyImpl::statLoop);
        } else {
            if (nemo && m_previewOn)
                nemo->startCamera();
            setPublishState();
        }
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            const bool current = m_callNumber == call;
            if (current && m_callState < 7)
                m_callState = 4;
            // A leave (and the next join) that came meanwhile ends the call
            // that has just connected; it is hung up unless its end came,
            // also when a second leave already told the leave while its end
            // is still owed.
            ended = !current || m_callState >= 7;
            hangup = ended && nemo && (!current || m_callState == 7 || m_endingCall == call);
        }
        if (hangup)
            nemo->hangup();
        if (ended)
            return;
        unsigned owed = call;
        const bool answer = first && m_owedCall.compare_exchange_strong(owed, 0);
        if (IRyLiveEngineEventHandler *h = handler()) {
            if (answer)
                h->onJoin(0);
            else if (!first)
                h->onRejoin();
            h->onConnectionStateChanged(2);
        }
    } else if (state == 1) {
        bool failed = false;
        bool left = false;
        bool lost = false;
        bool earlierEnded = false;
        bool tellEarlierLeave = false;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            if (m_endingCall != 0 && m_endingAnswerOwed && !m_endingEndCame) {
                // The end of a call hung up while it was being placed (or its
                // refusal, then the end counts as the answer): its leave is
                // told, and the next call waits for its answer still.
                m_endingEndCame = true;
                if (m_endingCall != m_callNumber) {
                    earlierEnded = true;
                    tellEarlierLeave = std::exchange(m_endingLeaveOwed, false);
                } else if (m_callState > 6) {
                    left = finishLeave();
                }
            } else if (m_endingCall != 0 && m_endingAnswerOwed) {
                // Its answer, a refusal, after its end.
                m_endingAnswerOwed = false;
                m_endingEndCame = false;
                earlierEnded = m_endingCall != m_callNumber;
                m_endingCall = 0;
            } else if (m_endingCall != 0 && m_endingCall != m_callNumber) {
                m_endingCall = 0;
                earlierEnded = true;
                tellEarlierLeave = std::exchange(m_endingLeaveOwed, false);
            } else {
                if (m_endingCall == m_callNumber)
                    m_endingCall = 0;
                if (m_callState < 3) {
                    // No call of this join was placed: not its end.
                } else if (m_callState < 4) {
                    m_callState = 6;
                    failed = true;
                } else if (m_callState > 6) {
                    left = finishLeave();
                } else {
                    m_callState = 6;
                    lost = true;
                }
            }
        }
        if (failed)
            failJoin();
        if (left)
            notifyLeave();
        if (lost)
            if (IRyLiveEngineEventHandler *h = handler())
                h->onConnectionStateChanged(0);
        if (earlierEnded)
            earlierCallEnded(tellEarlierLeave);
    }
}

std::string RyLiveEngineXyImpl::loginErrorText(int code, int *loggedCode)
{
    *loggedCode = code;
    switch (code) {
    case 4000:
        *loggedCode = -70101;
        return "多个长连接建立、需要退出重新登录";
    case 4001:
        *loggedCode = -70101;
        return "另一部设备登录、需要退出重新登录";
    case 4003:
        *loggedCode = -70101;
        return "无效SK登录过期、需要退出重新登录";
    default:
        return std::string();
    }
}

void RyLiveEngineXyImpl::onLoginError(int code)
{
    {
        // A leave under way keeps its state, so that the end of the call
        // still completes it.
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_callState < 7)
            m_callState = 6;
    }
    int logged = code;
    const std::string message = loginErrorText(code, &logged);
    W(record("error").add("errCode", logged).add("errMsg", message));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onConnectionStateChanged(0);
}

void RyLiveEngineXyImpl::onSdkError(int code)
{
    W(record("error").add("errCode", code).add("callstate", m_callState.load()));
}

void RyLiveEngineXyImpl::leave()
{
    W(record("leave"));
    m_videoMuted = false;
    m_audioMuted = false;
    bool left = false;
    bool ended = false;
    // A join the call has not answered yet is ended: it is answered now,
    // since no answer of the call follows.
    failJoin();
    if (NemoSDK::INemoSDK *nemo = m_nemo) {
        nemo->stopCamera();
        W(record("leave").add("m_callState", m_callState.load()));
        bool hangup = false;
        {
            std::lock_guard<std::mutex> lock(m_callMutex);
            const int before = m_callState.exchange(7);
            if (before == 4 || before == 3) {
                // The call's end completes the leave.
                m_endingCall = m_callNumber;
                hangup = hangUpEndingCall(before);
                boundCallEnd(m_endingCall);
            } else {
                left = finishLeave();
                ended = true;
            }
        }
        // With no lock held: the SDK's events take them.
        if (hangup)
            nemo->hangup();
    } else {
        std::lock_guard<std::mutex> lock(m_callMutex);
        left = finishLeave();
        ended = true;
    }
    if (ended)
        stopWorkers();
    if (left)
        notifyLeave();
    W(record("leave").add("stage", "end"));
}

bool RyLiveEngineXyImpl::hangUpEndingCall(int state)
{
    // A call being placed is hung up at once, so that the student leaves the
    // room also while the room holds its answer; one whose connection is
    // being told is hung up there.
    const bool hangup = state == 4 || !m_connectedOnce;
    m_endingAnswerOwed = state == 3 && hangup;
    m_endingEndCame = false;
    if (hangup && m_placingCall == m_endingCall) {
        // Its placing is under way: hung up once that returned.
        m_hangUpPlaced = true;
        return false;
    }
    return hangup;
}

bool RyLiveEngineXyImpl::finishLeave()
{
    W(record("onLeave").add("callState", m_callState.load()));
    endCallFlag();
    wakeWorkers();
    if (m_callState == 8)
        return false;
    m_callState = 8;
    return true;
}

void RyLiveEngineXyImpl::notifyLeave()
{
    if (IRyLiveEngineEventHandler *h = handler())
        h->onLeave();
}

void RyLiveEngineXyImpl::endCallFlag()
{
    if (m_callOver)
        m_callOver->store(true);
}

void RyLiveEngineXyImpl::earlierCallEnded(bool tellLeave)
{
    if (tellLeave)
        notifyLeave();
    std::lock_guard<std::mutex> attempt(m_callAttemptMutex);
    tryMakeCall();
}

void RyLiveEngineXyImpl::boundCallEnd(unsigned ending)
{
    if (ending != 0)
        m_callEndTimer.after(timing().callEndBoundMs, [this, ending] { callEndBoundPassed(ending); });
}

void RyLiveEngineXyImpl::callEndBoundPassed(unsigned ending)
{
    // As the end the SDK did not tell: the leave it completes is told, and
    // the join waiting places its call.
    bool earlier = false;
    bool tellLeave = false;
    bool left = false;
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_endingCall != ending)
            return; // it came
        W(record("onCallState").add("stage", "end not told").add("call", ending));
        m_endingCall = 0;
        m_endingAnswerOwed = false;
        if (ending != m_callNumber) {
            earlier = true;
            tellLeave = std::exchange(m_endingLeaveOwed, false);
        } else if (m_callState > 6) {
            left = finishLeave();
        }
    }
    if (left)
        notifyLeave();
    if (earlier)
        earlierCallEnded(tellLeave);
}

void RyLiveEngineXyImpl::failJoin()
{
    if (m_owedCall.exchange(0) != 0)
        tellJoinFailed();
}

void RyLiveEngineXyImpl::tellJoinFailed()
{
    W(record("onJoin").add("ret", -10203));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onJoin(-10203);
}

int RyLiveEngineXyImpl::release()
{
    W(record("release"));
    {
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_callState < 7)
            m_callState = 7;
        endCallFlag();
    }
    // A join still unanswered belongs to the ended session: the next
    // session's join answers none of it.
    m_owedCall = 0;
    // Also after a leave whose end the SDK has not told yet: no worker may
    // reach the handler once this returns.
    wakeWorkers();
    stopWorkers();
    setHandler(nullptr);
    {
        std::lock_guard<std::recursive_mutex> lock(m_renderMutex);
        m_localRenderCallback = nullptr;
        m_renderEntries.clear();
        m_sharingUsers.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_rosterMutex);
        m_members.clear();
        m_participantUsers.clear();
    }
    W(record("release").add("step1", "1"));
    // A barrier: no SDK notice is under way or follows once it returns.
    if (NemoSDK::INemoSDK *nemo = m_nemo.exchange(nullptr))
        nemo->releaseSdk();
    {
        // The released SDK tells no end of the ended session's call: the
        // next session's call waits for none.
        std::lock_guard<std::mutex> lock(m_callMutex);
        if (m_endingCall != 0)
            W(record("release").add("endingCall", m_endingCall));
        m_endingCall = 0;
        m_endingLeaveOwed = false;
        m_endingAnswerOwed = false;
    }
    W(record("release").add("step2", "2"));
    m_module.close();
    m_sdkReady = 0;
    m_loginNoticed = false;
    W(record("release").add("stage", "end"));
    return 0;
}

void RyLiveEngineXyImpl::reportError(int code, const std::string &message)
{
    W(record("error").add("errCode", code).add("errMsg", message));
    if (IRyLiveEngineEventHandler *h = handler())
        h->onError(code, message.c_str());
}

void RyLiveEngineXyImpl::startWorker(const CallFlag &over, void (RyLiveEngineXyImpl::*loop)(const CallFlag &))
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_workers.push_back(XyWorker{std::make_shared<std::thread>([this, over, loop, done] {
                                     (this->*loop)(over);
                                     *done = true;
                                 }),
                                 done});
}

void RyLiveEngineXyImpl::stopWorkers()
{
    std::vector<XyWorker> workers;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        workers.swap(m_workers);
    }
    std::vector<XyWorker> self;
    for (auto &worker : workers) {
        if (worker.thread->get_id() == std::this_thread::get_id())
            self.push_back(worker); // joined by the next stop on another thread
        else if (worker.thread->joinable())
            worker.thread->join();
    }
    if (!self.empty()) {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_workers.insert(m_workers.end(), self.begin(), self.end());
    }
}

void RyLiveEngineXyImpl::reapWorkers()
{
    std::vector<XyWorker> ended;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (*it->done && it->thread->get_id() != std::this_thread::get_id()) {
                ended.push_back(*it);
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &worker : ended)
        if (worker.thread->joinable())
            worker.thread->join();
}

bool RyLiveEngineXyImpl::workerSleep(const std::atomic<bool> &over, int periodMs)
{
    std::unique_lock<std::mutex> lock(m_sleepLock);
    m_sleepWake.wait_for(lock, std::chrono::milliseconds(periodMs), [&over] { return over.load(); });
    return !over;
}

void RyLiveEngineXyImpl::wakeWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_sleepLock);
    }
    m_sleepWake.notify_all();
}

} // namespace RYL
