#pragma once

// Everything the SDK common library exports, in one include.
#include "rycommon/CookieInfo.h"
#include "rycommon/HttpCookie.h"
#include "rycommon/HttpRequest.h"
#include "rycommon/HttpResponse.h"
#include "rycommon/IHttpClient.h"
#include "rycommon/IRyCommonLog.h"
#include "rycommon/IRyLog.h"
#include "rycommon/IniFile.h"
#include "rycommon/LogMask.h"
#include "rycommon/RyCommonConfig.h"
#include "rycommon/RyCommonExport.h"
#include "rycommon/RyLogParams.h"
#include "rycommon/SocketClient.h"
#include "rycommon/SocketServer.h"
#include "rycommon/TaskQueue.h"
#include "rycommon/Thread.h"
#include "rycommon/ThreadPool.h"
#include "rycommon/UtilProgress.h"
#include "rycommon/UtilsId.h"
#include "rycommon/UtilsOs.h"
#include "rycommon/UtilsString.h"
#include "rycommon/UtilsTime.h"

#include <json/json.h>
