#pragma once

// Everything the SDK common library exports, in one include.
#include "CookieInfo.h"
#include "HttpCookie.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "IHttpClient.h"
#include "IRyCommonLog.h"
#include "IRyLog.h"
#include "IniFile.h"
#include "LogMask.h"
#include "RyCommonConfig.h"
#include "RyCommonExport.h"
#include "RyLogParams.h"
#include "SocketClient.h"
#include "SocketServer.h"
#include "TaskQueue.h"
#include "Thread.h"
#include "ThreadPool.h"
#include "UtilProgress.h"
#include "UtilsId.h"
#include "UtilsOs.h"
#include "UtilsString.h"
#include "UtilsTime.h"

#include <json/json.h>
