#pragma once

// The bridge's inner state, shared by its source files. Its members are
// defined in CSDKManager.cpp (login and logout, the session's events, the
// engines and their relays) and in CSDKManagerPlayback.cpp (a playback login:
// the playback lists, media and recorded messages).

#include "calyx/CSDKManager.h"
#include "calyx/CalyxDeliveryGate.h"
#include "calyx/CalyxEngineRelay.h"
#include "calyx/CalyxFrameStore.h"
#include "calyx/CalyxPlaybackRelay.h"
#include "calyx/CalyxMailbox.h"
#include "calyx/CalyxSessionRelay.h"
#include "calyx/CalyxSdkCallQueue.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QTimer>

namespace RYL {
class IRyLiveEngine;
class IRyLiveManager;
class IRyRoomManager;
class IRySignalManager;
class IRyIMManager;
class IRyPlayback;
} // namespace RYL

class Q_DECL_HIDDEN CSDKManager::Private : public calyx::SessionEvents
{
public:
    enum State { Idle, LoggingIn, Ready, LoggingOut };

    explicit Private(CSDKManager *q);

    // SessionEvents, on the bridge's thread.
    void ready(quint64 login, Source source) override;
    void failed(quint64 login, Source source, int code, const QString &message) override;
    void roomLoggedOut(quint64 login) override;
    void kickedOut(quint64 login) override;

    void startLogin(const CRyRoomLoginParam &param, bool playback);
    // Logs the room in once the SDK calls of the last session have run
    // (releasing the room manager first when that session needs it).
    void continueLogin();
    // Releases the room manager off the bridge's thread.
    void releaseRoom();
    void afterRoom();
    void afterSignal();
    // Playback login: the lists, the chosen playback, its records.
    void startPlayback();
    void choosePlayback();
    void takePlayback();
    void endPlayback();
    void pollSignalConnection();
    void finishLogin(int status);
    // Ends the session's media, chat, live and signalling (not the room).
    void endSession();
    // Nothing of the session reaches the client any more.
    void closeGates();
    // Leaves the rooms of the engines joined (a join under way included).
    void leaveRooms();
    void startLogout();
    void finishLogout();

    RYL::IRyLiveEngine *mainEngine() const;
    RYL::IRyLiveEngine *groupEngine() const;
    RYL::IRyLiveEngine *tempEngine() const;
    RYL::IRyLiveEngine *engine(bool inGroup) const;
    calyx::EngineRelay *relay(bool inGroup);
    // Hands the room engine's local PCM to the temporary group's relay.
    void setRoomPcm(bool on);
    bool inSession() const { return state == Ready; }
    // A join may reach the engines: in a session not taken over elsewhere
    // (a join after a kick-off would enter under the same user and throw the
    // other device out).
    bool mayJoin() const { return inSession() && !kickedOff; }

    CSDKManager *const q;
    // Guards the set-up values below: Init, the codes and the log folder.
    mutable QMutex mutex;
    bool initialized = false;
    QString logDir;
    ESDK_CLIENT_TYPE clientType = ESDK_CLIENT_TYPE_NONE;
    QList<int> signalTypes;

    // Session, bridge's thread only.
    State state = Idle;
    // The session was taken over elsewhere (until the next login).
    bool kickedOff = false;
    quint64 login = 0;
    bool playbackLogin = false;
    bool offlineMessages = false;
    bool roomReady = false;
    bool signalReady = false;
    bool imReady = false;
    bool liveReady = false;
    QList<int> registeredCodes; // the codes handed to the signal manager
    int pendingLogouts = 0;
    bool roomNeedsRelease = false;
    // The login waits for the last session's SDK calls before it logs in.
    bool roomLoginWaiting = false;
    CRyRoomLoginParam roomLoginParam;
    bool roomUsed = false; // a login reached the room manager since the last UnInit
    int playbackId = -1;
    QList<CPlaybackInfo> playbackInfo;
    QList<CPlaybackMsg> playbackMessages;
    RYL::IRyPlayback *chosenPlayback = nullptr;
    bool playbackStarted = false;
    bool mainJoined = false;
    bool groupJoined = false;
    bool tempJoined = false;
    bool roomPcm = false;

    QTimer loginTimer;
    QTimer logoutTimer;
    QTimer connectionPoll;
    int serverTimeTimeoutMs = 10000;

    calyx::Mailbox mailbox;
    // The session's events (messages, chat, mutes, members) pass from a
    // login to its end (logout, kick-off, failure); the RTC engines' events
    // (joins, frames, remote streams) only while the room is joined too;
    // the group's and the temporary group's only while that group is
    // joined, whatever the room does.
    calyx::DeliveryGate sessionGate;
    calyx::DeliveryGate gate;
    calyx::DeliveryGate groupGate;
    calyx::DeliveryGate tempGate;
    calyx::FrameStore frames;
    calyx::SessionRelay session;
    calyx::PlaybackRelay playbackRelay;
    calyx::EngineRelay mainRelay;
    calyx::EngineRelay groupRelay;
    calyx::EngineRelay tempRelay;
    // Last, so that it ends first: the calls its thread may still run use the
    // relays above (the room's login its session relay).
    calyx::SdkCallQueue sdkCalls;
};
