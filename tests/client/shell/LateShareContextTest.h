#pragma once

class KWOLateShareContext;

// Made before the application object by the test program's main.
extern KWOLateShareContext *g_shareContext;

// Whether the OpenGL driver (a DRI driver, or the compiler software
// rendering brings) is loaded in this process.
bool openGLDriverLoaded();
