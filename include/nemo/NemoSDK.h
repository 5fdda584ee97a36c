#pragma once

#include "nemo/NemoSdkExport.h"

// The video-conference SDK: one process-wide instance reached through
// getNemoSdkInstance. The caller logs in with an account, places a call
// into a meeting room and hears of its call, roster, streams, frames and
// levels through its INemoSDKCallbacks. Records handed to a callback live
// for that call only; lists returned by the getters stay the SDK's and are
// valid until the next call of the same getter.
namespace NemoSDK {

// Characters with a terminating zero; size counts the terminator.
struct NemoText
{
    const char *text;
    int size;
};

// onLoginState with state 0 (logged in).
struct NemoLoginInfo
{
    const char *participantId; // the local endpoint in rosters and levels
    const char *userId;
    const char *displayName;
    const char *server;
    const char *account;
    const char *reserved;
    int deviceId; // numeric id of the local endpoint
};

// onCallState: state 0 connected, 1 disconnected.
struct NemoCallStateInfo
{
    int state;
    const char *reason;
};

// Device kinds of getDeviceList and setDevice.
enum NemoDeviceKind : int { NemoCamera = 0, NemoMicrophone = 1, NemoSpeaker = 2 };

struct NemoDeviceInfo
{
    NemoText id;
    NemoText name;
    int kind;
};

struct NemoDeviceList
{
    NemoDeviceInfo *items;
    int count;
};

// onParticipantNotice: the local participant's sending state changed.
struct NemoParticipantNotice
{
    const char *participantId;
    bool audioMuted;
    bool videoMuted;
};

struct NemoRosterElement
{
    const char *participantId;
    const char *displayName;
    const char *userId;
    const char *deviceType;
    int reserved1;
    int reserved2;
    int reserved3;
    int reserved4;
    bool audioMuted;
    bool videoMuted;
};

struct NemoRosterList
{
    NemoRosterElement *items;
    int count;
};

struct NemoRemovedElement
{
    const char *participantId;
    int reserved;
};

struct NemoRemovedList
{
    NemoRemovedElement *items;
    int count;
};

// type 0: a complete roster in `added`; otherwise the changes.
struct NemoRoster
{
    int totalSize;
    int type;
    NemoRosterList added;
    NemoRosterList changed;
    NemoRemovedList removed;
};

// Stream kinds of onVideoStreams: a member's camera (NemoStreamPeople) and
// the content he shares (NemoStreamContent); the layout request asks for
// either, and onVideoFrame carries the source id of the stream it belongs to.
enum NemoStreamKind : int { NemoStreamContent = 4, NemoStreamPeople = 5 };

struct NemoStreamInfo
{
    int kind;
    const char *sourceId; // the id that onVideoFrame carries
    const char *participantId;
    const char *userId;
    int width;
    int height;
    int frameRate;
    int reserved[10];
};

struct NemoStreamList
{
    NemoStreamInfo *items;
    unsigned count;
};

// One I420 picture, valid during onVideoFrame only.
struct NemoVideoFrame
{
    const unsigned char *data;
    int length;
    int width;
    int height;
};

// A participant whose video the caller wants.
struct NemoLayoutEntry
{
    unsigned char isContent; // 0 people video
    NemoText participantId;
    int quality;    // 3 high
    int streamType; // 0 main
};

// The participants whose video the SDK sends; each request replaces the
// previous one (the SDK copies it).
struct NemoLayoutRequest
{
    int mode; // 0
    int reserved;
    NemoLayoutEntry *entries;
    int count;
};

struct NemoAudioLevel
{
    const char *participantId;
    int presence; // below 1: the participant is not in the call
    int level;    // 0 to 127
    int reserved;
};

struct NemoAudioLevelList
{
    NemoAudioLevel *items;
    int count;
};

struct NemoAudioStat
{
    NemoText participantId;
    NemoText codec;
    int bitrate; // kbit/s
};

struct NemoVideoStat
{
    NemoText participantId;
    NemoText codec;
    int bitrate; // kbit/s
    int frameRate;
    NemoText resolution;
};

struct NemoAudioStatList
{
    NemoAudioStat *items;
    int count;
};

struct NemoVideoStatList
{
    NemoVideoStat *items;
    int count;
};

struct NemoStatistics
{
    NemoAudioStatList audioSend;
    NemoAudioStatList audioReceive;
    NemoVideoStatList videoSend;
    NemoVideoStatList videoReceive;
    NemoAudioStatList contentAudioSend;
    NemoAudioStatList contentAudioReceive;
    NemoVideoStatList contentVideoSend;
    NemoVideoStatList contentVideoReceive;
    int rttMs;
    int jitterMs;
    int bandwidthKbps;
    int congestion; // above 0 while the link is congested
    int reserved1;
    int reserved2;
    int lossPercent;
};

// The caller's side. Callbacks arrive on the SDK's threads, never inside a
// call of INemoSDK and never after releaseSdk has returned.
class INemoSDKCallbacks
{
public:
    virtual void onSdkError(int code) = 0;
    // state 0 logged in (info set), 3 logged out by the service.
    virtual void onLoginState(int state, int detail, const NemoLoginInfo *info) = 0;
    virtual void onCallState(const NemoCallStateInfo *info) = 0;
    // 4000 several connections, 4001 signed in elsewhere, 4003 key expired.
    virtual void onLoginError(int code) = 0;
    // Devices and media are ready (or not) for a call.
    virtual void onReady(bool ready) = 0;
    virtual void onParticipantNotice(const NemoParticipantNotice *notice) = 0;
    virtual void onRosterChanged(const NemoRoster *roster) = 0;
    virtual void onVideoStreams(const NemoStreamList *streams) = 0;
    // sourceId "LocalPreviewID": the local camera.
    virtual void onVideoFrame(const char *sourceId, const NemoVideoFrame *frame) = 0;
    // 0 to 127, while audio levels are enabled.
    virtual void onLocalAudioLevel(int level) = 0;

protected:
    ~INemoSDKCallbacks() = default;
};

class INemoSDK
{
public:
    virtual int initSdk(INemoSDKCallbacks *callbacks, const char *logDir, const char *server, const char *extra1,
                        const char *extra2) = 0;
    // Ends the call and the login. A barrier: once it returns no callback is
    // under way (unless it was called from inside one) and none follows.
    virtual void releaseSdk() = 0;
    virtual int login(const char *account, const char *userId, const char *displayName) = 0;
    virtual int makeCall(const char *number, const char *password, int callType, const char *displayName) = 0;
    virtual int hangup() = 0;
    virtual void muteVideo(bool mute) = 0;
    virtual void muteAudio(bool mute) = 0;
    virtual void enableAudioLevels(bool enable) = 0;
    virtual const NemoDeviceList *getDeviceList(int kind) = 0;
    // Every remote participant with a level (those in the call first).
    virtual const NemoAudioLevelList *getAudioLevels() = 0;
    virtual int setDevice(int kind, const char *deviceId) = 0;
    virtual int setLayout(const NemoLayoutRequest *request) = 0;
    virtual const NemoStatistics *getStatistics() = 0;
    virtual int startCamera() = 0;
    virtual int stopCamera() = 0;

protected:
    ~INemoSDK() = default;
};

} // namespace NemoSDK

// The process-wide SDK instance, created on the first call.
extern "C" NEMO_API NemoSDK::INemoSDK *getNemoSdkInstance();
