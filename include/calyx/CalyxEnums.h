#pragma once

// Enumerations exchanged between the client and the SDK bridge.

// Which client program talks to the bridge; the student client passes 1.
enum ESDK_CLIENT_TYPE {
    ESDK_CLIENT_TYPE_NONE = 0,
    ESDK_CLIENT_TYPE_STUDENT = 1,
};

// The member role of CSDKManager::Join; a student joins with 2.
enum ERY_LIVE_ROLE_TYPE {
    ERY_LIVE_ROLE_TYPE_TEACHER = 1,
    ERY_LIVE_ROLE_TYPE_STUDENT = 2,
};

// The stream of a remote preview: the member's camera or its screen share.
enum E_PREVIEW_TYPE {
    E_PREVIEW_TYPE_CAMERA = 0,
    E_PREVIEW_TYPE_SCREEN = 1,
};
