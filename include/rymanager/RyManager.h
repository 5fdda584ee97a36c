#pragma once

// The exported factories of the session-manager library, in one include.
#include "rymanager/IRyCoursewareManager.h"
#include "rymanager/IRyHelper.h"
#include "rymanager/IRyIMManager.h"
#include "rymanager/IRyLiveManager.h"
#include "rymanager/IRyPlaybackManager.h"
#include "rymanager/IRyRoomManager.h"
#include "rymanager/IRySignalManager.h"
#include "rymanager/RyManagerExport.h"

#include "rycommon/IRyLog.h"

// The SDK's log facade over the common log, made on the first call; callers
// never delete it. Its init(P) writes the log files below P/"RyManage".
RYMANAGER_API RYL::IRyLog *getRyLogInstance();
