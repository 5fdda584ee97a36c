#pragma once

// The value records the bridge exchanges with the client: by value in its
// calls, and inside the QVariant of several signals under the meta-type
// names given at the bottom.

#include <QList>
#include <QMetaType>
#include <QString>

#include <vector> // std::vector<CSignalMessageInfo> is a built-in sequential meta-type

#include "calyx/CDeviceInfo.h"

// Who may publish the local student's audio and video, per level of the
// room; 1 enabled, 0 disabled. A default record says nothing is enabled.
struct CRyStreamState
{
    int roomEnableVideo = 0;
    int roomEnableAudio = 0;
    int parentRoomEnableVideo = 0;
    int parentRoomEnableAudio = 0;
    int groupEnableVideo = 0;
    int groupEnableAudio = 0;
    int subGroupEnableVideo = 0;
    int subGroupEnableAudio = 0;
    int userEnableVideo = 0;
    int userEnableAudio = 0;
};

// One room member.
struct CRyUser
{
    int roomId = 0;
    QString userId;
    QString userName;
    QString groupFlag;
    QString parentGroupId; // the member's group
    QString groupId;       // the member's sub group: the group the client compares
    int mute = 0;
    int role = 0;
    int status = 0; // 1 on line
    int enableAudio = 0;
    int enableVideo = 0;
};

// One classroom signalling message.
struct CSignalMessageInfo
{
    int type = 0;
    int role = 0;
    int msgScope = 3;
    int scope = 0;
    QString code;
    QString userId;
    QString userName;
    QString body; // the message text: a JSON object with "code" and "data"
    int parentRoomId = 0;
    int roomId = 0;
    QString groupId;
    QString subGroupId;
    qint64 spare1 = 0;
    qint64 spare2 = 0;
    QString sessionContext; // a JSON object with "scope"
};

// What the client gives CSDKManager::Login.
struct CRyRoomLoginParam
{
    int appId = 0;
    QString requestId;
    quint64 expire = 0;
    quint64 tokenExpire = 0;
    QString random;
    int roomId = 0;
    QString userFlag; // the member id in the room
    QString userGroup = QStringLiteral("all");
    QString userName;
    QString sign;
    QString groupId;
    QString subGroupId;
    int role = 0;
};

// Which devices can be used: 1 usable.
struct CDeviceState
{
    int enableVideo = 0; // a camera
    int enableAudio = 0; // a speaker
    int enableMic = 0;   // a microphone
};

// One playback of a lesson.
struct CPlaybackInfo
{
    QString playbackId;
    QString roomId;
    qint64 startTime = 0;
    qint64 endTime = 0;
    int mediaCount = 0;
    QString camUrl;      // the camera stream (the only one of a one-stream lesson)
    QString playbackUrl; // the courseware stream
};

// One recorded classroom message of a playback.
struct CPlaybackMsg
{
    qint64 timestamp = 0; // ms since the epoch
    QString content;
};

// One chat message of the room.
struct CMessageInfo
{
    QString userName;
    QString userId;
    QString text;
    int role = -1; // 11 lecturer, 12 student, 13 tutor
    int type = -1;
    int roomId = -1;
    QString code;
    QString groupId;
    qint64 time = 0; // when the bridge received it, ms since the epoch
    qint64 spare = 0;
};

Q_DECLARE_METATYPE(CRyStreamState)
Q_DECLARE_METATYPE(CRyUser)
Q_DECLARE_METATYPE(CSignalMessageInfo)
Q_DECLARE_METATYPE(CMessageInfo)
Q_DECLARE_METATYPE(CPlaybackInfo)
Q_DECLARE_METATYPE(CPlaybackMsg)
Q_DECLARE_METATYPE(CDeviceState)
