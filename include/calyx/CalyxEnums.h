#pragma once

// Enumerations exchanged between the client and the SDK bridge.

// Which client program talks to the bridge; the student client passes 1.
enum ESDK_CLIENT_TYPE {
  ESDK_CLIENT_TYPE_NONE = 0,
  ESDK_CLIENT_TYPE_STUDENT = 1,
};
