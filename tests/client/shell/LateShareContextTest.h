#pragma once

class KWOLateShareContext;

// Made before the application object by the test program's main.
extern KWOLateShareContext *g_shareContext;
