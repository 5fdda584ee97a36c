//
//  W A R N I N G
//  -------------
//
// This file is not part of the RyCommon API. It exists for the convenience of
// the SDK's own libraries (sdk/) and may change from version to version
// without notice, or even be removed.
//

#pragma once

// Everything the SDK common library exports, in one include.
#include "rycommon/private/CookieInfo.h"
#include "rycommon/private/HttpCookie.h"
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
#include "rycommon/private/SocketClient.h"
#include "rycommon/private/SocketServer.h"
#include "rycommon/private/TaskQueue.h"
#include "rycommon/private/Thread.h"
#include "rycommon/private/ThreadPool.h"
#include "rycommon/private/UtilProgress.h"
#include "rycommon/UtilsId.h"
#include "rycommon/UtilsOs.h"
#include "rycommon/UtilsString.h"
#include "rycommon/private/UtilsTime.h"

#include <json/json.h>
