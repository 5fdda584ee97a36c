#pragma once

// The exported factories of the session-manager library, in one include.
#include "IRyCoursewareManager.h"
#include "IRyHelper.h"
#include "IRyIMManager.h"
#include "IRyLiveManager.h"
#include "IRyPlaybackManager.h"
#include "IRyRoomManager.h"
#include "IRySignalManager.h"
#include "RyManagerExport.h"

#include "rycommon/IRyLog.h"

// The SDK's log facade over the common log, made on the first call; callers
// never delete it. Its init(P) writes the log files below P/"RyManage".
RYMANAGER_API RYL::IRyLog *getRyLogInstance();
