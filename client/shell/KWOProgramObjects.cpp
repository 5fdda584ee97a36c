/*
 * Builds four long-lived objects once, in the order they are written here, and hands out the same
 * pointers on each call. Their constructors run before main, so they cannot count on an
 * application object; the player wrapper is fetched through its own instance() instead.
 */
#include "shell/KWOProgramObjects.h"

#include "shell/AppSettings.h"
#include "shell/CIPCServer.h"
#include "shell/CIPC_Client.h"
#include "shell/DotbookHolder.h"

#include "shell/PlayerWrapper.h"

namespace {
AppSettings *const g_appSettings = new AppSettings(nullptr);
DotbookHolder *const g_dotbookHolder = new DotbookHolder;
CIPCServer *const g_ipcServer = new CIPCServer(nullptr);
CIPC_Client *const g_ipcClient = new CIPC_Client(nullptr);
} // namespace

AppSettings *KWOProgramObjects::appSettings()
{
    return g_appSettings;
}

DotbookHolder *KWOProgramObjects::dotbookHolder()
{
    return g_dotbookHolder;
}

CIPCServer *KWOProgramObjects::ipcServer()
{
    return g_ipcServer;
}

CIPC_Client *KWOProgramObjects::ipcClient()
{
    return g_ipcClient;
}

PlayerWrapper *KWOProgramObjects::playerWrapper()
{
    return PlayerWrapper::instance();
}
