#pragma once

class AppSettings;
class CIPCServer;
class CIPC_Client;
class DotbookHolder;
class PlayerWrapper;

// The client's program-wide objects. Each is created during static
// initialisation, before main runs, and is never deleted.
class KWOProgramObjects
{
public:
    static AppSettings *appSettings();
    static DotbookHolder *dotbookHolder();
    static CIPCServer *ipcServer();
    static CIPC_Client *ipcClient();
    static PlayerWrapper *playerWrapper();
};
